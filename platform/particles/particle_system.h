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
// empty system that emits nothing; being finished, it removes itself at its first update like any
// finished burst (setAutoRemoveOnFinish(false) keeps it).
//
// Scale and rotation of the node apply to everything it emits (offsets, speeds, radii, sizes) through
// its current transform; the point each particle was emitted from stays where it was in the parent.
// One frame's step is capped at kMaxStep, so returning from the background does not burst.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/canvas.h"
#include "platform/core/node.h"
#include "platform/particles/particle_definition.h"

namespace engine {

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
    bool isAutoRemoveOnFinish() const { return autoRemove_; }

    static constexpr float kMaxStep = 0.1f;

    // What the system was made from (shared with every system of the same file).
    const ParticleDefinition& definition() const;
    // False when the definition file was missing or malformed.
    bool isValid() const;
    // Capacity: the definition's maxParticles.
    int totalParticles() const;
    float emissionRate() const;
    // Seconds of emission so far (game time while running).
    float elapsed() const;
    const Texture* texture() const;
    BlendMode blendMode() const;
    // Where the live particles are now, in the parent's space (for tests and state dumps; allocates).
    std::vector<Vec2> particlePositions() const;

    // Drops every cached definition; the next creation of each file reads it again.
    static void purgeCachedDefinitions();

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
