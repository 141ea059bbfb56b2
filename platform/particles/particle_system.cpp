#include "platform/particles/particle_system.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/director.h"
#include "platform/core/random.h"

namespace engine {
namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

struct Particle {
    Vec2 origin;  // the emitter's position in the parent when this particle left it
    Vec2 pos;     // offset from origin, in the emitter's own units
    // Gravity mode.
    Vec2 velocity;
    float radialAcceleration, tangentialAcceleration;
    // Radius mode.
    float angle, degreesPerSecond, radius, deltaRadius;  // angle and its speed in radians
    float r, g, b, a, dr, dg, db, da;
    float size, deltaSize;
    float rotation, deltaRotation;  // degrees, clockwise
    float timeToLive;
};

// NaN (an infinite colour and variance of a definition meet as inf - inf) counts as 0: the byte cast
// after it must never see it.
float clamp01(float v) {
    return v > 0 ? (v < 1 ? v : 1) : 0;
}

std::uint8_t toByte(float v) {
    return std::uint8_t(clamp01(v) * 255.0f + 0.5f);
}

}  // namespace

struct ParticleSystem::State {
    std::shared_ptr<const ParticleDefinition> def;
    std::vector<Particle> particles;  // sized to maxParticles once; the first `count` are alive
    int count = 0;
    bool active = false;
    float elapsed = 0;
    double emitAccumulator = 0;            // particles owed by the emission rate, fractional
    mutable std::vector<Vertex> vertices;  // built on draw; sized on the first draw, then reused

    void emit(Vec2 origin);
    void advance(float dt);
};

void ParticleSystem::State::emit(Vec2 origin) {
    const ParticleDefinition& d = *def;
    Random& rnd = random();
    Particle& p = particles[std::size_t(count++)];

    p.timeToLive = std::max(0.0f, d.lifespan + d.lifespanVariance * rnd.signedUnit());
    float life = std::max(p.timeToLive, ParticleDefinition::kMinLifespan);
    p.origin = origin;
    p.pos =
        Vec2(d.sourcePositionVariance.x * rnd.signedUnit(), d.sourcePositionVariance.y * rnd.signedUnit());

    auto color = [&](const ParticleColor& c, const ParticleColor& v) {
        ParticleColor out;
        out.r = clamp01(c.r + v.r * rnd.signedUnit());
        out.g = clamp01(c.g + v.g * rnd.signedUnit());
        out.b = clamp01(c.b + v.b * rnd.signedUnit());
        out.a = clamp01(c.a + v.a * rnd.signedUnit());
        return out;
    };
    ParticleColor start = color(d.startColor, d.startColorVariance);
    ParticleColor end = color(d.finishColor, d.finishColorVariance);
    p.r = start.r, p.g = start.g, p.b = start.b, p.a = start.a;
    p.dr = (end.r - start.r) / life;
    p.dg = (end.g - start.g) / life;
    p.db = (end.b - start.b) / life;
    p.da = (end.a - start.a) / life;

    float startSize = std::max(0.0f, d.startSize + d.startSizeVariance * rnd.signedUnit());
    float endSize = d.finishSize == -1
                        ? startSize
                        : std::max(0.0f, d.finishSize + d.finishSizeVariance * rnd.signedUnit());
    p.size = startSize;
    p.deltaSize = (endSize - startSize) / life;

    float startSpin = d.rotationStart + d.rotationStartVariance * rnd.signedUnit();
    float endSpin = d.rotationEnd + d.rotationEndVariance * rnd.signedUnit();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / life;

    float angle = (d.angle + d.angleVariance * rnd.signedUnit()) * kDegToRad;
    if (d.mode == ParticleDefinition::Mode::kGravity) {
        float speed = d.speed + d.speedVariance * rnd.signedUnit();
        p.velocity = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);
        p.radialAcceleration = d.radialAcceleration + d.radialAccelerationVariance * rnd.signedUnit();
        p.tangentialAcceleration =
            d.tangentialAcceleration + d.tangentialAccelerationVariance * rnd.signedUnit();
        // A particle that points where it flies: counter-clockwise direction, clockwise rotation.
        if (d.rotationIsDir) p.rotation = -angle / kDegToRad;
        p.angle = p.degreesPerSecond = p.radius = p.deltaRadius = 0;
    } else {
        float startRadius = d.maxRadius + d.maxRadiusVariance * rnd.signedUnit();
        float endRadius = d.minRadius + d.minRadiusVariance * rnd.signedUnit();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) / life;
        p.angle = angle;
        p.degreesPerSecond = (d.rotatePerSecond + d.rotatePerSecondVariance * rnd.signedUnit()) * kDegToRad;
        // The editors place a radial particle on its circle around the emitter itself.
        p.pos = Vec2(-std::cos(angle) * p.radius, -std::sin(angle) * p.radius);
        p.velocity = Vec2();
        p.radialAcceleration = p.tangentialAcceleration = 0;
    }
}

void ParticleSystem::State::advance(float dt) {
    const ParticleDefinition& d = *def;
    const bool gravityMode = d.mode == ParticleDefinition::Mode::kGravity;
    int i = 0;
    while (i < count) {
        Particle& p = particles[std::size_t(i)];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // Order does not matter for drawing additive sparkles, and swapping keeps the pool dense.
            p = particles[std::size_t(--count)];
            continue;
        }
        if (gravityMode) {
            Vec2 radial;
            float len = p.pos.length();
            if (len > 0) radial = p.pos * (1.0f / len);
            Vec2 tangential(-radial.y, radial.x);
            Vec2 accel = d.gravity + radial * p.radialAcceleration + tangential * p.tangentialAcceleration;
            p.velocity = p.velocity + accel * dt;
            p.pos = p.pos + p.velocity * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.r += p.dr * dt;
        p.g += p.dg * dt;
        p.b += p.db * dt;
        p.a += p.da * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
}

ParticleSystem::ParticleSystem() : state_(std::make_unique<State>()) {}

ParticleSystem::~ParticleSystem() = default;

Ptr<ParticleSystem> ParticleSystem::create(const std::string& definitionFile) {
    Ptr<ParticleSystem> ps(new ParticleSystem());
    ps->file_ = definitionFile;
    State& s = *ps->state_;
    s.def = loadParticleDefinition(definitionFile);
    s.particles.resize(std::size_t(s.def->maxParticles));
    s.active = s.def->valid && s.def->maxParticles > 0;
    ps->scheduleUpdate();
    return ps;
}

const ParticleDefinition& ParticleSystem::definition() const {
    return *state_->def;
}
bool ParticleSystem::isValid() const {
    return state_->def->valid;
}
int ParticleSystem::totalParticles() const {
    return state_->def->maxParticles;
}
float ParticleSystem::emissionRate() const {
    return state_->def->emissionRate;
}
float ParticleSystem::elapsed() const {
    return state_->elapsed;
}
const Texture* ParticleSystem::texture() const {
    return state_->def->texture.get();
}
BlendMode ParticleSystem::blendMode() const {
    return state_->def->blend();
}
int ParticleSystem::particleCount() const {
    return state_->count;
}
bool ParticleSystem::isActive() const {
    return state_->active;
}

void ParticleSystem::stopSystem() {
    state_->active = false;
    state_->emitAccumulator = 0;
}

void ParticleSystem::resetSystem() {
    State& s = *state_;
    s.active = s.def->valid && s.def->maxParticles > 0;
    s.elapsed = 0;
    s.emitAccumulator = 0;
    s.count = 0;
}

void ParticleSystem::purgeCachedDefinitions() {
    purgeParticleDefinitions();
}

std::vector<Vec2> ParticleSystem::particlePositions() const {
    const State& s = *state_;
    Affine m = nodeToParentTransform();
    std::vector<Vec2> out;
    out.reserve(std::size_t(s.count));
    for (int i = 0; i < s.count; ++i) {
        const Particle& p = s.particles[std::size_t(i)];
        out.emplace_back(p.origin.x + m.a * p.pos.x + m.c * p.pos.y,
                         p.origin.y + m.b * p.pos.x + m.d * p.pos.y);
    }
    return out;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::update(float dt) {
    State& s = *state_;
    if (!(dt > 0)) return;
    dt = std::min(dt, kMaxStep);

    // Age the live particles first, so those that die this frame make room for this frame's emission
    // and a system at its emission rate stays at maxParticles; newborns start at age zero.
    s.advance(dt);
    if (s.active) {
        const int capacity = s.def->maxParticles;
        s.emitAccumulator += double(dt) * s.def->emissionRate;
        if (s.count < capacity && s.emitAccumulator >= 1.0) {
            Vec2 origin = position();
            while (s.emitAccumulator >= 1.0 && s.count < capacity) {
                s.emit(origin);
                s.emitAccumulator -= 1.0;
            }
        }
        // A full pool banks at most the one particle that replaces the next to die.
        if (s.count >= capacity) s.emitAccumulator = std::min(s.emitAccumulator, 1.0);
        s.elapsed += dt;
        if (s.def->duration >= 0 && s.elapsed >= s.def->duration) stopSystem();
    }

    if (!s.active && s.count == 0 && autoRemove_ && parent()) {
        // The parent may hold the only reference, and this runs inside the frame's update pass.
        Director::instance().releaseLater(Ptr<Object>(this));
        removeFromParent();
    }
}

void ParticleSystem::draw(Canvas& canvas, const Affine& toWorld) const {
    const State& s = *state_;
    if (s.count == 0) return;

    // Particles live in the parent's space; toWorld maps this node's space.
    Affine toParent = nodeToParentTransform();
    Affine parentToWorld;
    if (toParent.a * toParent.d - toParent.b * toParent.c != 0.0f) {
        parentToWorld = toWorld * toParent.inverse();
    } else if (parent()) {
        parentToWorld = parent()->nodeToWorldTransform();
    }
    // Emitter units to world, without translation: offsets and quad corners go through it.
    const float wa = parentToWorld.a * toParent.a + parentToWorld.c * toParent.b;
    const float wb = parentToWorld.b * toParent.a + parentToWorld.d * toParent.b;
    const float wc = parentToWorld.a * toParent.c + parentToWorld.c * toParent.d;
    const float wd = parentToWorld.b * toParent.c + parentToWorld.d * toParent.d;
    const float pa = parentToWorld.a, pb = parentToWorld.b, pc = parentToWorld.c, pd = parentToWorld.d;
    const float ptx = parentToWorld.tx, pty = parentToWorld.ty;
    const float opacity = float(this->opacity()) / 255.0f;

    std::vector<Vertex>& v = s.vertices;
    if (v.size() < s.particles.size() * 4) v.resize(s.particles.size() * 4);
    for (int i = 0; i < s.count; ++i) {
        const Particle& p = s.particles[std::size_t(i)];
        float wx = wa * p.pos.x + wc * p.pos.y + pa * p.origin.x + pc * p.origin.y + ptx;
        float wy = wb * p.pos.x + wd * p.pos.y + pb * p.origin.x + pd * p.origin.y + pty;
        float h = p.size * 0.5f;
        float rad = -p.rotation * kDegToRad;  // clockwise on screen
        float cs = std::cos(rad) * h, sn = std::sin(rad) * h;
        // Half-extent vectors of the rotated quad, mapped to world.
        float ux = wa * cs + wc * sn, uy = wb * cs + wd * sn;
        float vx = -wa * sn + wc * cs, vy = -wb * sn + wd * cs;
        Color4 col{toByte(p.r), toByte(p.g), toByte(p.b), toByte(p.a * opacity)};
        Vertex* q = &v[std::size_t(i) * 4];
        // Bottom-left, bottom-right, top-right, top-left of the picture; v runs down from its top row.
        q[0] = {Vec2(wx - ux - vx, wy - uy - vy), Vec2(0, 1), col};
        q[1] = {Vec2(wx + ux - vx, wy + uy - vy), Vec2(1, 1), col};
        q[2] = {Vec2(wx + ux + vx, wy + uy + vy), Vec2(1, 0), col};
        q[3] = {Vec2(wx - ux + vx, wy - uy + vy), Vec2(0, 0), col};
    }
    canvas.drawTriangles(s.def->texture.get(), v.data(), s.count * 4, s.def->indices.data(), s.count * 6,
                         s.def->blend());
}

}  // namespace engine
