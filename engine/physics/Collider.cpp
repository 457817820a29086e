/*
 * Turns collider components into Box2D fixtures on the horizontal plane, with world x and z as
 * Box2D's x and y. Attach looks for a Rigidbody on the object or its ancestors and adds the shapes
 * to that body, or else creates a static body of its own. Each subclass's BuildShapes makes the
 * fixtures, and ReleaseFixtures undoes whichever kind of attachment was made. A collider is thus
 * tied to a rigidbody or to its own body, not both. SyncStatic keeps an own body in step with the
 * object's transform.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace tw {
namespace {
// Multiplies the local scales up the parent chain, ignoring rotation, and drops signs: 2 under a
// parent of -3 gives 6.
glm::vec3 LossyScale(const GameObject& o) {
    glm::vec3 s(1.0f);
    for (const GameObject* g = &o; g; g = g->parent()) s *= g->transform.localScale;
    return glm::abs(s);
}
}  // namespace

GameObject& Collider::bodyObject() const {
    return rigidbody_ ? rigidbody_->gameObject() : gameObject();
}

b2FixtureDef Collider::BaseDef() const {
    b2FixtureDef def;
    def.isSensor = isTrigger;
    def.friction = friction;
    def.restitution = restitution;
    def.density = density;
    // Lets code that gets a fixture from Box2D find its way back to the collider.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    return def;
}

void Collider::Attach() {
    if (!fixtures_.empty() || ownBody_) return;
    Rigidbody* rb = nullptr;
    // The search starts at the object itself, so the nearest enabled Rigidbody on an active object
    // wins; disabled ones are passed over.
    for (GameObject* o = &gameObject(); o; o = o->parent()) {
        Rigidbody* candidate = o->GetComponent<Rigidbody>();
        if (candidate && candidate->enabled() && o->activeInHierarchy()) {
            rb = candidate;
            break;
        }
    }
    PhysicsWorld& world = gameObject().scene().physics();
    b2Transform toBody;
    toBody.SetIdentity();
    b2Body* body = nullptr;
    if (rb) {
        body = rb->EnsureBody();
        if (!fixtures_.empty()) return;  // the body's creation attached us already
        const Transform& bt = rb->transform();
        const glm::vec3 rel = bt.InverseTransformPoint(transform().position()) * bt.localScale;
        const float relYaw = transform().yawDegrees() - bt.yawDegrees();
        // Shapes are defined in the body's frame, so the collider's offset and yaw relative to the
        // body are baked into them.
        toBody.Set(b2Vec2(rel.x, rel.z), PhysicsWorld::YawToAngle(relYaw));
        rigidbody_ = rb;
        rb->colliders_.push_back(this);
    } else {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = PhysicsWorld::ToB2(transform().position());
        def.angle = PhysicsWorld::YawToAngle(transform().yawDegrees());
        def.userData.pointer = 0;
        ownBody_ = world.world().CreateBody(&def);
        body = ownBody_;
        lastPosition_ = def.position;
        lastAngle_ = def.angle;
        // Forgets the stamp of any earlier body, so it is not mistaken for the state of this one.
        syncedStamp_ = 0;
        world.Register(this);
    }
    BuildShapes(body, toBody, fixtures_);
    if (rb) rb->ApplyMass();
}

void Collider::ReleaseFixtures() {
    PhysicsWorld& world = gameObject().scene().physics();
    if (rigidbody_) {
        // The rigidbody may have no body at this point; then there is nothing to destroy and only
        // the bookkeeping is undone.
        if (b2Body* body = rigidbody_->body())
            for (b2Fixture* f : fixtures_) body->DestroyFixture(f);
        auto& list = rigidbody_->colliders_;
        // Leaves the list before ApplyMass runs, so the mass is worked out without this collider.
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        rigidbody_->ApplyMass();
        rigidbody_ = nullptr;
    }
    fixtures_.clear();
    if (ownBody_) {
        world.Unregister(this);
        // Box2D destroys a body's fixtures along with it, so they need no separate call.
        world.world().DestroyBody(ownBody_);
        ownBody_ = nullptr;
    }
}

void Collider::DetachFromBody() {
    ReleaseFixtures();
}

void Collider::OnEnable() {
    Attach();
}
void Collider::OnDisable() {
    ReleaseFixtures();
}
void Collider::OnDestroy() {
    ReleaseFixtures();
}

// Rebuilds the fixtures from the current fields. Changes to size, friction and the like have no
// effect on existing fixtures until this runs.
void Collider::Refresh() {
    if (!isActiveAndEnabled()) return;
    ReleaseFixtures();
    Attach();
}

void Collider::SyncStatic() {
    if (!ownBody_) return;
    // Unmoved since the last look (the same world pose, bit for bit): nothing to pull.
    const unsigned long long stamp = transform().WorldStamp();
    if (stamp == syncedStamp_) return;
    syncedStamp_ = stamp;
    const b2Vec2 p = PhysicsWorld::ToB2(transform().position());
    const float angle = PhysicsWorld::YawToAngle(transform().yawDegrees());
    // The comparison is with the pose last applied, so tiny moves add up until they pass the
    // threshold. The remainder treats angles a full turn apart as equal: from 3.1416 to -3.1416
    // counts as no rotation.
    if (std::abs(p.x - lastPosition_.x) > 1e-4f || std::abs(p.y - lastPosition_.y) > 1e-4f ||
        std::abs(std::remainder(angle - lastAngle_, 2.0f * b2_pi)) > 1e-4f) {
        ownBody_->SetTransform(p, angle);
        lastPosition_ = p;
        lastAngle_ = angle;
    }
}

void BoxCollider::BuildShapes(b2Body* body, const b2Transform& toBody, std::vector<b2Fixture*>& out) {
    const glm::vec3 s = LossyScale(gameObject());
    b2PolygonShape shape;
    // SetAsBox takes half extents: size 2 at scale 3 gives 3. The floor of 0.01 keeps a flat box
    // from becoming a degenerate polygon.
    const float hx = std::max(0.01f, std::abs(size.x * s.x) * 0.5f);
    const float hz = std::max(0.01f, std::abs(size.z * s.z) * 0.5f);
    const b2Vec2 c = b2Mul(toBody, b2Vec2(center.x * s.x, center.z * s.z));
    shape.SetAsBox(hx, hz, c, toBody.q.GetAngle());
    b2FixtureDef def = BaseDef();
    def.shape = &shape;
    // Box2D clones the shape, so a local one is enough.
    out.push_back(body->CreateFixture(&def));
}

void CircleCollider::BuildShapes(b2Body* body, const b2Transform& toBody, std::vector<b2Fixture*>& out) {
    const glm::vec3 s = LossyScale(gameObject());
    b2CircleShape shape;
    shape.m_p = b2Mul(toBody, b2Vec2(center.x * s.x, center.z * s.z));
    // A circle cannot stretch, so the larger horizontal scale wins: radius 0.5 at x 2 and z 3
    // gives 1.5.
    shape.m_radius = std::max(0.01f, radius * std::max(s.x, s.z));
    b2FixtureDef def = BaseDef();
    def.shape = &shape;
    out.push_back(body->CreateFixture(&def));
}

void WallCollider::BuildShapes(b2Body* body, const b2Transform& toBody, std::vector<b2Fixture*>& out) {
    std::vector<b2Vec2> pts;
    for (const glm::vec2& p : points) {
        const b2Vec2 q = b2Mul(toBody, b2Vec2(p.x, p.y));
        // Compares with the last point kept, so a cluster of points within 0.01 of it collapses
        // into that one.
        if (!pts.empty() && b2DistanceSquared(pts.back(), q) < 1e-4f)
            continue;  // Box2D rejects near-duplicates
        pts.push_back(q);
    }
    // The loop closes itself, so a last point that repeats the first is dropped: (0,0), (4,0),
    // (4,4), (0,0) leaves three.
    if (loop && pts.size() > 1 && b2DistanceSquared(pts.front(), pts.back()) < 1e-4f) pts.pop_back();
    if (pts.size() < 2) return;
    b2FixtureDef def = BaseDef();
    if (loop && side != Side::TwoSided && pts.size() >= 3) {
        float area2 = 0.0f;
        for (size_t i = 0; i < pts.size(); ++i) {
            const b2Vec2& a = pts[i];
            const b2Vec2& b = pts[(i + 1) % pts.size()];
            // Shoelace sum, twice the signed area: the unit square (0,0), (1,0), (1,1), (0,1)
            // gives 2, which is counter-clockwise, so KeepInside reverses it.
            area2 += a.x * b.y - b.x * a.y;
        }
        // A chain blocks on the right of its direction: clockwise keeps bodies inside.
        const bool clockwise = area2 < 0.0f;
        if ((side == Side::KeepInside) != clockwise) std::reverse(pts.begin(), pts.end());
        b2ChainShape chain;
        chain.CreateLoop(pts.data(), static_cast<int32>(pts.size()));
        def.shape = &chain;
        out.push_back(body->CreateFixture(&def));
        return;
    }
    // Open walls are two-sided whatever `side` says. Four points make three edges when open, and
    // four as a loop, where the modulo joins the last point to the first.
    const size_t segments = loop ? pts.size() : pts.size() - 1;
    for (size_t i = 0; i < segments; ++i) {
        b2EdgeShape edge;
        edge.SetTwoSided(pts[i], pts[(i + 1) % pts.size()]);
        def.shape = &edge;
        out.push_back(body->CreateFixture(&def));
    }
}

}  // namespace tw
