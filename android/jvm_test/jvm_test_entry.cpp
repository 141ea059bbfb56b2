// The one native entry of the JVM test (desktop build only, never in the device library): runs a short
// script against the game on the headless driver, inside the Java VM that loaded the library, so every
// host request goes through JNI to the test's own host class.
//
// Script, one command a line ('#' comments):
//   assets DIR        resource search path
//   music 0|1         the sound switch
//   launch W H        engine reset, native initialisation, launch on a W x H pixel view
//   frames N | wait S
//   tap NAME          a tap on the centre of the running layer's member NAME ("missing NAME" when the
//                     layer has no such node, e.g. a salon that is not built yet)
//   tap X Y           a tap at layer point (X, Y)
//   key CODE | background | foreground
//   thread_request NAME  the bridge's request NAME (MoreGame, RateGame, ...) made from a new native
//                     thread, which the JNI utility has to attach (and detach when it ends)
//   report            "scene S", "clicks N", one "request NAME SERVED" per host request, one
//                     "log TEXT" per line of the JNI utility
// Output: one line per result; "error N: ..." for a line that could not be run.
#include <jni.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "app/ad_call_jni.h"
#include "app/game_app.h"
#include "platform/core/audio.h"
#include "platform/core/director.h"
#include "platform/core/headless.h"
#include "platform/core/host.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/session_record.h"
#include "salon/level_screen_1.h"
#include "title/hello_world.h"

using namespace engine;

namespace {

std::unique_ptr<HeadlessDriver> g_driver;

template <class T>
struct IsNodeRef : std::false_type {};
template <class T>
struct IsNodeRef<Ptr<T>> : std::bool_constant<std::is_base_of_v<Node, T>> {};

// The node member `name` of a layer, or null.
template <class Layer>
Node* memberNode(Layer& layer, const std::string& name) {
    Node* found = nullptr;
    layer.visit_members([&](const char* member, auto& value) {
        using T = std::remove_cvref_t<decltype(value)>;
        if constexpr (IsNodeRef<T>::value) {
            if (name == member) found = value.get();
        }
    });
    return found;
}

Node* gameLayer() {
    Scene* scene = Director::instance().runningScene();
    if (!scene) return nullptr;
    for (const Ptr<Node>& child : scene->children())
        if (dynamic_cast<HelloWorld*>(child.get()) || dynamic_cast<Level_Screen_1*>(child.get()))
            return child.get();
    return nullptr;
}

std::string sceneName() {
    Node* layer = gameLayer();
    if (dynamic_cast<HelloWorld*>(layer)) return "title";
    if (dynamic_cast<Level_Screen_1*>(layer)) return "salon";
    if (Director::instance().isInTransition()) return "transition";
    return "none";
}

Node* findNode(const std::string& name) {
    Node* layer = gameLayer();
    if (auto* title = dynamic_cast<HelloWorld*>(layer)) return memberNode(*title, name);
    if (auto* salon = dynamic_cast<Level_Screen_1*>(layer)) return memberNode(*salon, name);
    return nullptr;
}

void tapAt(Vec2 layerPoint) {
    GLView* view = Director::instance().view();
    Vec2 pixels = view ? view->pointsToPixels(layerPoint) : layerPoint;
    g_driver->touchDown(pixels);
    g_driver->frames(1);
    g_driver->touchUp(pixels);
    g_driver->frames(1);
}

void report(std::ostream& out) {
    out << "scene " << sceneName() << "\n";
    int clicks = 0;
    for (const AudioCall& call : engine::sessionRecord().audioCalls())
        if (call.op == "play_effect" && call.file == "Button.mp3") ++clicks;
    out << "clicks " << clicks << "\n";
    for (const HostRequest& request : engine::sessionRecord().hostRequests())
        out << "request " << request.method << " " << (request.served ? 1 : 0) << "\n";
    for (const LogLine& line : engine::sessionRecord().logLines())
        if (line.tag == "jni") out << "log " << line.text << "\n";
}

// Runs one command; false with *error set when it cannot.
bool runLine(const std::vector<std::string>& words, std::ostream& out, std::string* error) {
    const std::string& command = words[0];
    auto number = [&](std::size_t i) { return std::stod(words.at(i)); };
    if (command == "assets") {
        resources::setSearchPaths({words.at(1)});
    } else if (command == "music") {
        MUSIC = static_cast<int>(number(1));
    } else if (command == "launch") {
        Director::instance().reset();
        engine::sessionRecord();  // the report reads the records
        AudioEngine::instance().clearRecord();
        HostBridge::instance().clearRecord();
        log::clear();
        game_native_init(nullptr);
        g_driver = std::make_unique<HeadlessDriver>(static_cast<int>(number(1)), static_cast<int>(number(2)));
        if (!g_driver->launch(*g_game_app)) *error = "launch failed";
    } else if (!g_driver) {
        *error = "launch first";
    } else if (command == "frames") {
        g_driver->frames(static_cast<int>(number(1)));
    } else if (command == "wait") {
        g_driver->frames(static_cast<int>(std::lround(number(1) * 60.0)));
    } else if (command == "tap" && words.size() == 3) {
        tapAt(Vec2(static_cast<float>(number(1)), static_cast<float>(number(2))));
    } else if (command == "tap") {
        Node* node = findNode(words.at(1));
        if (!node || !node->parent()) {
            out << "missing " << words[1] << "\n";
            return true;
        }
        Rect box = node->boundingBox();
        tapAt(node->parent()->convertToWorldSpace(Vec2(box.midX(), box.midY())));
    } else if (command == "key") {
        g_driver->key(static_cast<int>(number(1)));
        g_driver->frames(1);
    } else if (command == "background") {
        g_driver->background();
    } else if (command == "foreground") {
        g_driver->foreground();
    } else if (command == "thread_request") {
        void (*request)() = nullptr;
        if (words.at(1) == "showFullScreenAd") request = &AdCall_Jni::showFullScreenAd;
        if (words.at(1) == "MoreGame") request = &AdCall_Jni::MoreGame;
        if (words.at(1) == "RateGame") request = &AdCall_Jni::RateGame;
        if (words.at(1) == "BackButtonClicked") request = &AdCall_Jni::BackButtonClicked;
        if (!request) {
            *error = "no request " + words[1];
        } else {
            std::thread(request).join();
        }
    } else if (command == "report") {
        report(out);
    } else {
        *error = "unknown command '" + command + "'";
    }
    return error->empty();
}

std::string runScript(JNIEnv* env, const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream split(line);
        std::vector<std::string> words;
        for (std::string word; split >> word;) words.push_back(word);
        if (words.empty()) continue;
        std::string error;
        try {
            runLine(words, out, &error);
        } catch (const std::exception&) {  // a missing or malformed number
            error = "bad arguments";
        }
        if (!error.empty()) out << "error " << number << ": " << error << "\n";
        // The bridge must never hand a Java exception back to its caller.
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
            out << "pending exception after line " << number << "\n";
        }
    }
    return out.str();
}

}  // namespace

extern "C" JNIEXPORT jstring JNICALL Java_org_marivelt_cpp_check_BridgeTest_run(JNIEnv* env, jclass,
                                                                                jstring script) {
    std::string text;
    if (script) {
        if (const char* chars = env->GetStringUTFChars(script, nullptr)) {
            text = chars;
            env->ReleaseStringUTFChars(script, chars);
        }
    }
    return env->NewStringUTF(runScript(env, text).c_str());
}
