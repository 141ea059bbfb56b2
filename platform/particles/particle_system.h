// ParticleSystem: a node that emits particles as a particle editor's definition file describes them
// (an XML property list). It starts emitting when it is created and moves with its position; particles
// already emitted live in the parent's space, so moving the emitter does not drag them along.
//
// A finite system (duration >= 0) stops emitting when its duration has run out and, once its last
// particle has died, removes itself from its parent. Game members may still refer to it: it stays a
// valid node, out of the scene.
//
// Definitions (and the textures they name or embed) are parsed once and cached; the texture cache's purge
// empties that cache too. A missing or malformed definition logs one line naming the file and gives an
// empty system that emits nothing.
#pragma once

#include <memory>
#include <string>

#include "platform/core/node.h"

namespace engine {

struct ParticleDefinition;

class ParticleSystem : public Node {
public:
    static Ptr<ParticleSystem> create(const std::string& definitionFile);
    ~ParticleSystem() override;

    const std::string& definitionFile() const { return file_; }
    int particleCount() const;
    // True while it still emits (false after its duration ran out or stopSystem()).
    bool isActive() const;
    void stopSystem();
    void resetSystem();
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }

    void onEnter() override;
    void update(float dt) override;
    void draw(Canvas& canvas, const Affine& toWorld) const override;
    const char* typeName() const override { return "particles"; }

    struct State;

private:
    ParticleSystem();
    std::string file_;
    bool autoRemove_ = true;
    std::unique_ptr<State> state_;
};

}  // namespace engine
