// The application object and the sound switch.
//
// GameApp is what the host drives: launch sets up the view (768 x 1024 design space, fixed height),
// starts the background music when the sound is on and shows the title scene; background and foreground
// stop and restart the frame loop and pause and resume the audio.
#pragma once

#include <memory>

#include "platform/core/application.h"

// The sound switch: 1 on, 0 off. Starts at 1 in every process; only the salon's sound item writes it.
extern int MUSIC;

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
