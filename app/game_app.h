// The application object.
//
// GameApp is what the host drives: launch sets up the view (768 x 1024 design space, fixed height),
// starts the background music when the sound is on and shows the title scene; background and foreground
// stop and restart the frame loop and pause and resume the audio.
#pragma once

#include <memory>

#include "app/sound_switch.h"  // the lifecycle follows MUSIC, and the hosts that launch set it
#include "platform/core/application.h"

class GameApp : public engine::Application {
public:
    GameApp();
    ~GameApp() override;

    void initContextAttributes() override;
    bool launch() override;
    void enterBackground() override;
    void enterForeground() override;
};

// The one GameApp of the process. The native initialisation entry replaces it (destroying the old one).
extern std::unique_ptr<GameApp> g_game_app;

// The native initialisation entry: the host's library-load hook calls it once the Java VM is recorded.
// The environment pointer is not used. Logs one line under the tag "main" and creates a new GameApp.
void game_native_init(void* java_env);
