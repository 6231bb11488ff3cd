/*
 * Keeps a Box2D world in line with the engine's colliders and bodies. attach and detach put a
 * collider's fixtures on its RigidBody's body or on a static one of its own. Around a step,
 * syncTransforms carries moved transforms in, writeBack carries poses out, and deliverContacts
 * folds the events recorded by the Box2D callbacks into a table of collider pairs, from which
 * enters and exits are sent. Taking a collider offline settles its pairs through the same table at
 * once. Queries, bounds and debug outlines read the live fixtures.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

#include <algorithm>
#include <cmath>

namespace duskrun {
namespace {

// Set by each new world and cleared only by the world it still points to, so destroying an older
// one leaves the newer in place.
PhysicsWorld* currentWorld = nullptr;

// Touching the rim of a query shape counts as overlapping it.
constexpr float kQueryTolerance = 1e-5f;
// Rays longer than this lose too much precision to be meaningful.
constexpr float kLongestRay = 1e5f;
constexpr int kCircleSegments = 20;

// Reads back the address buildFixtures put in the fixture's user data. The const_cast is there
// because the accessor is not const; nothing is modified.
Collider* colliderOf(const b2Fixture* fixture) {
  return reinterpret_cast<Collider*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Maps a collider's object space into its body's space.
struct Frame {
  // origin is where the object's zero point lands; ex and ey are the images of its unit axes
  // relative to that. With scale (2, 3) and no rotation, ex = (2, 0) and ey = (0, 3), so (1, 1)
  // maps to origin + (2, 3).
  Vec2 origin{};
  Vec2 ex{1.0f, 0.0f};
  Vec2 ey{0.0f, 1.0f};
  Vec2 apply(Vec2 p) const { return origin + ex * p.x + ey * p.y; }
  // Box2D has no ellipses, so under uneven scale a circle grows by the larger axis: radius 1 under
  // scale (2, 3) becomes 3.
  float radiusScale() const { return std::max(ex.length(), ey.length()); }
  // A negative determinant means left and right have swapped: ex = (-1, 0), ey = (0, 1) gives -1.
  bool mirrored() const { return ex.x * ey.y - ex.y * ey.x < 0.0f; }
};

// Active now and staying so: every object up the chain is switched on and not being
// destroyed. (While a deactivation is being delivered, activeInHierarchy of the
// objects below the switched-off one is not updated yet.)
bool effectivelyActive(const SceneObject& object) {
  for (const SceneObject* node = &object; node; node = node->parent())
    if (!node->activeSelf() || node->isDestroyed()) return false;
  return true;
}

// Shoelace formula: positive for counter-clockwise outlines, negative for clockwise ones. The unit
// square (0,0), (1,0), (1,1), (0,1) sums to 2 and returns 1.
float signedArea(const std::vector<b2Vec2>& p) {
  float area = 0.0f;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    const b2Vec2& a = p[i];
    const b2Vec2& b = p[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  return area * 0.5f;
}

// Twice the signed area of the triangle o, a, b: positive when b lies to the left of the line from
// o to a, zero when the three are in line.
float cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Counter-clockwise input.
bool isConvex(const std::vector<b2Vec2>& p) {
  // Only a right turn fails; points in line give zero and pass.
  for (size_t i = 0, n = p.size(); i < n; ++i)
    if (cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) < 0.0f) return false;
  return true;
}

// The border counts as inside, so a point lying on a candidate ear's edge is enough to refuse that
// ear.
bool insideTriangle(const b2Vec2& p, const b2Vec2& a, const b2Vec2& b, const b2Vec2& c) {
  return cross(a, b, p) >= 0.0f && cross(b, c, p) >= 0.0f && cross(c, a, p) >= 0.0f;
}

// Ear clipping of a simple counter-clockwise polygon.
std::vector<std::array<b2Vec2, 3>> triangulate(std::vector<b2Vec2> p) {
  std::vector<std::array<b2Vec2, 3>> out;
  // A bound on the passes. Each pass either removes one point or ends the loop, so n - 3 passes
  // are enough.
  size_t guard = p.size() * p.size() + 8;
  while (p.size() > 3 && guard-- > 0) {
    bool clipped = false;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
      const b2Vec2& a = p[(i + n - 1) % n];
      const b2Vec2& b = p[i];
      const b2Vec2& c = p[(i + 1) % n];
      // A corner that turns right or goes straight cannot be an ear.
      if (cross(a, b, c) <= 0.0f) continue;
      bool ear = true;
      for (size_t j = 0; j < n && ear; ++j) {
        if (j == i || j == (i + n - 1) % n || j == (i + 1) % n) continue;
        if (insideTriangle(p[j], a, b, c)) ear = false;
      }
      if (!ear) continue;
      // The corners are copied out before the erase, because a, b and c refer into p. The scan
      // then restarts, as n and the indices no longer fit.
      out.push_back({a, b, c});
      p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    if (!clipped) break; // not a simple polygon; keep what was found
  }
  if (p.size() == 3) out.push_back({p[0], p[1], p[2]});
  return out;
}

// Drops points closer than Box2D can tell apart (it would assert on them).
// In place, so the caller's storage is kept.
void weld(std::vector<b2Vec2>& p, bool closed) {
  const float minSq = b2_linearSlop * b2_linearSlop;
  size_t kept = 0;
  // Each point is measured against the last one kept, not the one before it in the input. With
  // slop s, points at 0, 0.6s and 1.2s keep 0 and 1.2s.
  for (size_t i = 0; i < p.size(); ++i)
    if (kept == 0 || b2DistanceSquared(p[kept - 1], p[i]) > minSq) p[kept++] = p[i];
  p.resize(kept);
  // In a closed outline the last point is also next to the first, so a repeated end point goes
  // too.
  if (closed)
    while (p.size() > 1 && b2DistanceSquared(p.back(), p.front()) <= minSq) p.pop_back();
}

// Box2D casts rays against chains from both sides; terrain is only there from its
// open side, as bodies meet it. The segment hit is the one nearest the hit point.
bool fromBehind(const b2Fixture& fixture, const b2Vec2& worldPoint, const b2Vec2& direction) {
  // The cast holds only for chain fixtures; raycast checks the type before calling.
  const auto* chain = static_cast<const b2ChainShape*>(fixture.GetShape());
  const b2Transform& xf = fixture.GetBody()->GetTransform();
  // Vertices are stored in body space, so the point and the direction are brought there instead of
  // moving every vertex out.
  const b2Vec2 p = b2MulT(xf, worldPoint);
  const b2Vec2 d = b2MulT(xf.q, direction);
  const int32 segments = chain->m_count - 1;
  float best = b2_maxFloat;
  b2Vec2 edge(0.0f, 0.0f);
  for (int32 i = 0; i < segments; ++i) {
    const b2Vec2& a = chain->m_vertices[i];
    const b2Vec2& b = chain->m_vertices[i + 1];
    const b2Vec2 ab = b - a;
    const float len2 = b2Dot(ab, ab);
    // The projection onto the segment, held to its ends; a segment of no length is treated as its
    // first point.
    const float t = len2 > 0.0f ? b2Clamp(b2Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const float dist = b2DistanceSquared(p, a + t * ab);
    if (dist < best) {
      best = dist;
      edge = ab;
    }
  }
  // Box2D's solid side is to the right of each segment.
  const b2Vec2 right(edge.y, -edge.x);
  // Content ground running left to right is stored reversed, as (-1, 0), which makes right = (0,
  // 1). A ray going down gives -1 and counts as a hit; one going up gives 1 and comes from behind.
  return b2Dot(right, d) > 0.0f;
}

// Lets a lambda serve as a Box2D query callback. It holds a reference, so the lambda has to
// outlive it; returning true from the lambda continues the query.
template <typename F> struct QueryCallback final : b2QueryCallback {
  explicit QueryCallback(F& fn) : f(fn) {}
  bool ReportFixture(b2Fixture* fixture) override { return f(fixture); }
  F& f;
};

template <typename F> struct RayCallback final : b2RayCastCallback {
  explicit RayCallback(F& fn) : f(fn) {}
  float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
    return f(fixture, point, normal, fraction);
  }
  F& f;
};

} // namespace

// Gravity is read from settings_ and not from the parameter, which has already been moved from.
PhysicsWorld::PhysicsWorld(PhysicsSettings settings) : settings_(std::move(settings)), world_(toB2(settings_.gravity)) {
  world_.SetContactListener(this);
  world_.SetContactFilter(this);
  if (currentWorld) logError("a second physics world was created; the newest one is current");
  currentWorld = this;
}

PhysicsWorld::~PhysicsWorld() {
  // Components outlive a system torn down before its engine: leave them offline, with
  // their settings, and deliver nothing.
  world_.SetContactListener(nullptr);
  for (Collider* c : colliders_) {
    c->online_ = false;
    c->ownsBody_ = false;
    c->fixtures_.clear();
    c->body_ = nullptr;
    c->rigidBody_ = nullptr;
  }
  for (RigidBody* rb : bodies_) {
    // The velocities are copied back into the component, in degrees for the spin, because the
    // Box2D body goes away with world_. A later ensureBody starts from them.
    rb->velocity_ = fromB2(rb->body_->GetLinearVelocity());
    rb->angularVelocity_ = rb->body_->GetAngularVelocity() * kRadToDeg;
    rb->body_ = nullptr;
    rb->colliders_.clear();
  }
  if (currentWorld == this) currentWorld = nullptr;
}

PhysicsWorld* PhysicsWorld::current() { return currentWorld; }

// Refilter makes Box2D ask ShouldCollide again for existing contacts and look for new pairs. The
// cached layers are refreshed first, since ShouldCollide reads those.
void PhysicsWorld::applySettings(PhysicsSettings settings) {
  settings_ = std::move(settings);
  world_.SetGravity(toB2(settings_.gravity));
  for (Collider* c : colliders_) {
    c->cachedLayer_ = c->layer();
    for (b2Fixture* f : c->fixtures_) f->Refilter();
  }
}

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
  if (settings_.layersCollide(a, b) == collide) return;
  settings_.setLayersCollide(a, b, collide);
  // Only colliders on one of the two layers can gain or lose a partner, so the others are left
  // alone.
  for (Collider* c : colliders_)
    if (c->cachedLayer_ == a || c->cachedLayer_ == b)
      for (b2Fixture* f : c->fixtures_) f->Refilter();
}

// --- bodies and colliders ------------------------------------------------------------

RigidBody* PhysicsWorld::bodyFor(const Collider& collider) const {
  // The walk starts at the collider's own object, so a body there wins over one on a parent.
  for (const SceneObject* node = &collider.object(); node; node = node->parent()) {
    RigidBody* rb = node->getComponent<RigidBody>();
    if (!rb) continue;
    // The nearest body decides; a body switched off leaves its colliders static.
    if (!rb->enabled() || rb->isDestroyed() || !effectivelyActive(rb->object())) return nullptr;
    return rb;
  }
  return nullptr;
}

b2Body* PhysicsWorld::ensureBody(RigidBody& rb) {
  // Body and collider may be activated in either order; whichever needs the Box2D body first
  // creates it here, and the other finds it.
  if (rb.body_) return rb.body_;
  const Transform& t = rb.transform();
  b2BodyDef def;
  switch (rb.bodyType_) {
  case BodyType::Dynamic:
    def.type = b2_dynamicBody;
    break;
  case BodyType::Kinematic:
    def.type = b2_kinematicBody;
    break;
  case BodyType::Static:
    def.type = b2_staticBody;
    break;
  }
  def.position = toB2(t.position());
  def.angle = t.rotation() * kDegToRad;
  def.linearVelocity = toB2(rb.velocity_);
  def.angularVelocity = rb.angularVelocity_ * kDegToRad;
  def.linearDamping = rb.linearDrag_;
  def.angularDamping = rb.angularDrag_;
  def.fixedRotation = rb.fixedRotation_;
  def.bullet = rb.continuous_;
  def.gravityScale = rb.gravityScale_;
  def.enabled = rb.simulated_;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
  rb.body_ = world_.CreateBody(&def);
  // index_ allows removal from bodies_ by swapping with the last. writeOrder_ is a separate list
  // because writeBack sorts it, which would break those indices.
  rb.index_ = bodies_.size();
  bodies_.push_back(&rb);
  writeOrder_.push_back(&rb);
  applyMass(rb);
  return rb.body_;
}

// The object whose position and rotation are the Box2D body's: the RigidBody's, or the collider's
// own when it is static.
SceneObject& PhysicsWorld::frameOwner(const Collider& collider) const {
  return collider.rigidBody_ ? collider.rigidBody_->object() : collider.object();
}

// Passes f five local values for each object from the collider up to, but not including, the
// owner, then the owner's world scale. A collider on the owner itself gives 2 values, one on a
// direct child 7. The owner's position and rotation are left out because fixtures follow those
// with the body.
template <typename F> static void walkPlacement(const Collider& c, const SceneObject& owner, F&& f) {
  for (const SceneObject* node = &c.object(); node && node != &owner; node = node->parent()) {
    const Transform& t = node->transform();
    f(t.localPosition().x);
    f(t.localPosition().y);
    f(t.localRotation());
    f(t.localScale().x);
    f(t.localScale().y);
  }
  Vec2 s = owner.transform().lossyScale();
  f(s.x);
  f(s.y);
}

bool PhysicsWorld::placementChanged(Collider& c) const {
  size_t i = 0;
  bool changed = false;
  walkPlacement(c, frameOwner(c), [&](float v) {
    if (i >= c.placement_.size() || c.placement_[i] != v) changed = true;
    ++i;
  });
  // The count is compared as well: a collider moved closer to its body yields fewer values, which
  // may all match the start of the old list.
  return changed || i != c.placement_.size();
}

void PhysicsWorld::storePlacement(Collider& c) const {
  c.placement_.clear();
  walkPlacement(c, frameOwner(c), [&](float v) { c.placement_.push_back(v); });
}

// Brings a collider online: finds or makes its body, enters it in the lists, builds fixtures and
// wakes what it may touch. It does nothing when the collider is already online or may not be, so
// callers need not check first.
void PhysicsWorld::attach(Collider& c) {
  if (c.online_ || !c.enabled() || c.isDestroyed() || !effectivelyActive(c.object())) return;
  RigidBody* rb = bodyFor(c);
  if (rb) {
    c.body_ = ensureBody(*rb);
    c.rigidBody_ = rb;
    c.ownsBody_ = false;
    rb->colliders_.push_back(&c);
  } else {
    const Transform& t = c.transform();
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = toB2(t.position());
    def.angle = t.rotation() * kDegToRad;
    c.body_ = world_.CreateBody(&def);
    c.rigidBody_ = nullptr;
    c.ownsBody_ = true;
  }
  c.online_ = true;
  c.index_ = colliders_.size();
  colliders_.push_back(&c);
  // Grows to fit the id and at least doubles: size 8 with id 8 becomes 16, with id 20 it becomes
  // 21. New slots are null, meaning offline.
  if (c.id_ >= online_.size()) online_.resize(std::max<size_t>(c.id_ + 1, online_.size() * 2), nullptr);
  online_[c.id_] = &c;
  c.cachedLayer_ = c.layer();
  storePlacement(c);
  buildFixtures(c);
  // Comes after the fixtures, because creating one with density makes Box2D recompute the body's
  // mass from the shapes.
  if (rb) applyMass(*rb);
  wakeTouching(c);
}

// Box2D only updates a pair when one side is awake and moving, so a collider that
// appears on a body at rest (a hitbox on a standing enemy) would never touch it.
void PhysicsWorld::wakeTouching(Collider& c) {
  if (c.body_ && c.body_->GetType() != b2_staticBody) c.body_->SetAwake(true);
  struct Waker : b2QueryCallback {
    b2Body* self = nullptr;
    bool ReportFixture(b2Fixture* fixture) override {
      b2Body* body = fixture->GetBody();
      if (body != self && body->GetType() != b2_staticBody && !body->IsAwake()) body->SetAwake(true);
      return true;
    }
  } waker;
  waker.self = c.body_;
  // Compares broad-phase boxes only, so a body that is merely near may be woken too. Fixtures of a
  // disabled body have no such boxes, hence the check.
  for (b2Fixture* f : c.fixtures_)
    if (f->GetBody()->IsEnabled())
      for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) world_.QueryAABB(&waker, f->GetAABB(i));
}

// Destroying a fixture ends its touching contacts, and Box2D reports each to EndContact; those
// events wait in events_ for the next delivery.
void PhysicsWorld::destroyFixtures(Collider& c) {
  if (c.body_)
    for (b2Fixture* f : c.fixtures_) c.body_->DestroyFixture(f);
  c.fixtures_.clear();
}

// Takes a collider offline, the reverse of attach. The exits come last, when the lists, the body
// and the fixtures are already settled, because their handlers may attach or detach colliders
// themselves.
void PhysicsWorld::detach(Collider& c, bool deliverExits) {
  if (!c.online_) return;
  c.online_ = false;
  if (c.id_ < online_.size()) online_[c.id_] = nullptr;
  // Removal by moving the last entry into the gap and correcting its index. When c is itself the
  // last, it is written over itself and popped.
  Collider* last = colliders_.back();
  colliders_[c.index_] = last;
  last->index_ = c.index_;
  colliders_.pop_back();
  RigidBody* rb = c.rigidBody_;
  if (rb) std::erase(rb->colliders_, &c);
  if (c.ownsBody_) {
    // Destroying the body takes its fixtures with it, so only the list of pointers is left to
    // empty.
    world_.DestroyBody(c.body_);
    c.fixtures_.clear();
  } else {
    destroyFixtures(c);
  }
  c.body_ = nullptr;
  c.rigidBody_ = nullptr;
  c.ownsBody_ = false;
  // The colliders that stay now decide the centre and the inertia.
  if (rb && rb->body_) applyMass(*rb);
  exitAllPairsOf(c.id_, deliverExits);
}

// Makes the Box2D fixtures from the cached description. The description is renewed only if a field
// changed since; the placement is worked out afresh every time. A shape that cannot be used is
// skipped and the others are still built.
void PhysicsWorld::buildFixtures(Collider& c) {
  if (!c.shapesValid_) {
    if (!c.redescribe(c.shapes_)) {
      c.shapes_.clear();
      c.describe(c.shapes_);
    }
    c.shapesValid_ = true;
  }
  if (c.shapes_.empty()) return;

  // Placement on the body, from the transforms (the body itself catches up with its
  // transform before the next step).
  const Transform& owner = frameOwner(c).transform();
  const Vec2 bodyPosition = owner.position();
  const float bodyRotation = owner.rotation();
  const Transform& t = c.transform();
  // Removes the body's position and rotation but not scale, which Box2D bodies lack. With the body
  // at (10, 0) turned by 90 degrees, the world point (10, 2) becomes (2, 0).
  auto toBody = [&](Vec2 world) { return rotate(world - bodyPosition, -bodyRotation); };
  Frame frame;
  // Three mapped points determine the whole mapping, so whatever the parents add in rotation,
  // scale or mirroring is included.
  frame.origin = toBody(t.transformPoint({0.0f, 0.0f}));
  frame.ex = toBody(t.transformPoint({1.0f, 0.0f})) - frame.origin;
  frame.ey = toBody(t.transformPoint({0.0f, 1.0f})) - frame.origin;

  b2FixtureDef def;
  def.friction = c.friction_;
  def.restitution = c.bounciness_;
  def.isSensor = c.isTrigger_;
  // Triggers weigh nothing: a hitbox hanging off a fighter must not move its centre.
  def.density = c.isTrigger_ ? 0.0f : 1.0f;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
  // Only a warning needs the object's path; building it for every attach would
  // allocate on each pooled activation.
  auto where = [&c] { return "\"" + c.object().path() + "\": "; };

  // CreateFixture clones the shape, so the callers' local shapes may go out of scope afterwards.
  auto add = [&](const b2Shape& shape) {
    def.shape = &shape;
    c.fixtures_.push_back(c.body_->CreateFixture(&def));
  };
  auto addPolygon = [&](std::vector<b2Vec2>& pts) {
    weld(pts, true);
    float area = signedArea(pts);
    // Written as a negated comparison so that an area that is not a number is turned away as well.
    if (pts.size() < 3 || !(std::fabs(area) > 1e-5f)) {
      logWarning(where(), "a collider outline encloses no area; no shape");
      return;
    }
    // isConvex and triangulate expect counter-clockwise points. Clockwise content arrives the
    // other way round, and so does counter-clockwise content under a mirroring scale.
    if (area < 0.0f) std::reverse(pts.begin(), pts.end());
    if (isConvex(pts) && pts.size() <= static_cast<size_t>(b2_maxPolygonVertices)) {
      b2PolygonShape polygon;
      polygon.Set(pts.data(), static_cast<int32>(pts.size()));
      add(polygon);
      return;
    }
    // Concave outlines, and convex ones with more corners than Box2D allows in one polygon, become
    // triangles: a simple outline of 10 corners gives up to 8 fixtures.
    for (const auto& tri : triangulate(pts)) {
      std::vector<b2Vec2> t3(tri.begin(), tri.end());
      weld(t3, true);
      // Clipping can leave slivers too thin for Box2D; they are left out and the rest of the
      // outline is kept.
      if (t3.size() < 3 || !(std::fabs(signedArea(t3)) > 1e-5f)) continue;
      b2PolygonShape polygon;
      polygon.Set(t3.data(), 3);
      add(polygon);
    }
  };

  // The scratch vector belongs to the world and keeps its capacity between builds, so pts is
  // cleared for each shape.
  std::vector<b2Vec2>& pts = pointScratch_;
  for (const ColliderShape& shape : c.shapes_) {
    pts.clear();
    bool usable = finite(shape.center) && std::isfinite(shape.radius);
    for (Vec2 p : shape.points) {
      usable = usable && finite(p);
      pts.push_back(toB2(frame.apply(p)));
    }
    if (!usable) {
      logWarning(where(), "a collider point is not a finite number; no shape");
      continue;
    }
    switch (shape.kind) {
    case ColliderShape::Kind::Circle: {
      b2CircleShape circle;
      circle.m_p = toB2(frame.apply(shape.center));
      circle.m_radius = shape.radius * frame.radiusScale();
      // The negated test also rejects a radius that is negative or not a number.
      if (!(circle.m_radius > b2_linearSlop * 0.5f)) {
        logWarning(where(), "a collider circle is too small; no shape");
        break;
      }
      add(circle);
      break;
    }
    case ColliderShape::Kind::Polygon:
      addPolygon(pts);
      break;
    case ColliderShape::Kind::Chain: {
      if (shape.previousGhost && !finite(*shape.previousGhost)) break;
      if (shape.nextGhost && !finite(*shape.nextGhost)) break;
      std::optional<b2Vec2> previous, next;
      if (shape.previousGhost) previous = toB2(frame.apply(*shape.previousGhost));
      if (shape.nextGhost) next = toB2(frame.apply(*shape.nextGhost));
      // For a loop this also drops a last point equal to the first, since CreateLoop closes the
      // chain itself.
      weld(pts, shape.loop);
      if (pts.size() < (shape.loop ? 3u : 2u)) {
        logWarning(where(), "a collider chain has too few distinct points; no shape");
        break;
      }
      // Box2D meets a chain from the right of its direction; content draws the open
      // side on the left, so the order flips (unless a mirror already flipped it).
      if (!frame.mirrored()) {
        std::reverse(pts.begin(), pts.end());
        // Reversing the points swaps the ends, so the ghosts swap with them: A, B, C with ghosts P
        // and N becomes C, B, A with N before and P after.
        std::swap(previous, next);
      }
      b2ChainShape chain;
      if (shape.loop) {
        // A loop's neighbours are its own points, so the ghosts are not used.
        chain.CreateLoop(pts.data(), static_cast<int32>(pts.size()));
      } else {
        const size_t n = pts.size();
        // Without a neighbour the surface goes on straight.
        b2Vec2 before = previous ? *previous : 2.0f * pts[0] - pts[1];
        // Extends the last segment by its own length: ending in (3, 0), (4, 0) it continues to (5,
        // 0).
        b2Vec2 after = next ? *next : 2.0f * pts[n - 1] - pts[n - 2];
        chain.CreateChain(pts.data(), static_cast<int32>(n), before, after);
      }
      add(chain);
      break;
    }
    case ColliderShape::Kind::Segments: {
      for (size_t i = 0; i + 1 < pts.size(); i += 2) {
        // Welding would break up the pairs, so segments that are too short are dropped one by one
        // here.
        if (b2DistanceSquared(pts[i], pts[i + 1]) <= b2_linearSlop * b2_linearSlop) continue;
        b2EdgeShape edge;
        edge.SetTwoSided(pts[i], pts[i + 1]);
        add(edge);
      }
      break;
    }
    }
  }
}

void PhysicsWorld::applyMass(RigidBody& rb) {
  b2Body* body = rb.body_;
  if (!body || body->GetType() != b2_dynamicBody) return;
  // Box2D weighs shapes by area; the template gives the body's mass, so keep the
  // shapes' centre and spread and scale them to it.
  body->ResetMassData();
  b2MassData data;
  body->GetMassData(&data);
  // Inertia grows with mass for a fixed shape. If the shapes weigh 4 with inertia 6 and the body's
  // mass is 2, the factor is 0.5 and the inertia 3.
  if (data.mass > 0.0f) {
    data.I *= rb.mass_ / data.mass;
  } else {
    // With only triggers, or no shapes at all, there is no spread to scale: the mass sits at the
    // body's origin, and zero inertia means contacts do not spin it.
    data.center.SetZero();
    data.I = 0.0f;
  }
  data.mass = rb.mass_;
  body->SetMassData(&data);
}

// Moves colliders that went online before this body, static or on a body further up, over to it.
// Those with a nearer body keep it, because bodyFor then returns another. The detach delivers
// exits, so a pair that still touches enters again.
void PhysicsWorld::rehomeSubtree(RigidBody& rb) {
  for (Collider* c : rb.object().getComponentsInChildren<Collider>())
    if (c->online_ && c->rigidBody_ != &rb && bodyFor(*c) == &rb) {
      detach(*c, true);
      attach(*c);
    }
}

void PhysicsWorld::colliderActivated(Collider& c) { attach(c); }

void PhysicsWorld::colliderDeactivated(Collider& c) { detach(c, true); }

// Drops the collider's pairs without delivering exits and forgets the ignored pairs it was part
// of. An id fills each half of a key, so both halves are compared.
void PhysicsWorld::colliderDestroyed(Collider& c) {
  detach(c, false);
  if (ignored_.empty()) return;
  std::erase_if(ignored_, [id = c.id_](std::uint64_t key) {
    return static_cast<std::uint32_t>(key >> 32) == id || static_cast<std::uint32_t>(key) == id;
  });
}

void PhysicsWorld::colliderShapeChanged(Collider& c) {
  if (!c.online_) return;
  // Touching pairs stay touching through a rebuild: the end of the old fixtures'
  // contacts and the start of the new ones meet in the same delivery.
  destroyFixtures(c);
  // Records the same transforms buildFixtures is about to use; otherwise the next sync would see
  // the change again and rebuild once more.
  storePlacement(c);
  buildFixtures(c);
  if (c.rigidBody_) applyMass(*c.rigidBody_);
}

// Goes fully offline and back instead of rebuilding. A pair keeps the trigger flag it started
// with, so the exits go to the same kind of callback as the enters, and new pairs are made with
// the new flag.
void PhysicsWorld::colliderTriggerChanged(Collider& c) {
  if (!c.online_) return;
  detach(c, true);
  attach(c);
}

// Box2D mixes friction and restitution when a contact is made, so contacts that already exist keep
// their old values. Offline there are no fixtures, and the next build reads the fields.
void PhysicsWorld::colliderMaterialChanged(Collider& c) {
  for (b2Fixture* f : c.fixtures_) {
    f->SetFriction(c.friction_);
    f->SetRestitution(c.bounciness_);
  }
}

void PhysicsWorld::bodyActivated(RigidBody& rb) {
  if (!rb.isActiveAndEnabled()) return;
  ensureBody(rb);
  rehomeSubtree(rb);
}

void PhysicsWorld::bodyDeactivated(RigidBody& rb, bool deliverExits) {
  if (!rb.body_) return;
  // A copy, because the detaching below empties the body's own list and the colliders are attached
  // again at the end.
  std::vector<Collider*> attached = rb.colliders_;
  // Index-free: an exit handler may attach or detach colliders of this body.
  while (!rb.colliders_.empty() && rb.body_) detach(*rb.colliders_.back(), deliverExits);
  if (!rb.body_) return; // a handler already took it down
  // Kept in the component so that the body resumes with this motion when ensureBody creates it
  // again.
  rb.velocity_ = fromB2(rb.body_->GetLinearVelocity());
  rb.angularVelocity_ = rb.body_->GetAngularVelocity() * kRadToDeg;
  world_.DestroyBody(rb.body_);
  rb.body_ = nullptr;
  RigidBody* last = bodies_.back();
  bodies_[rb.index_] = last;
  last->index_ = rb.index_;
  bodies_.pop_back();
  // Erased in order instead of by swapping, which keeps the list nearly sorted for writeBack.
  std::erase(writeOrder_, &rb);
  if (!deliverExits) return;
  // A body switched off on its own leaves its colliders behind, static or on the
  // next body up.
  for (Collider* c : attached) attach(*c);
}

void PhysicsWorld::bodyMassChanged(RigidBody& rb) { applyMass(rb); }

void PhysicsWorld::bodySimulatedChanged(RigidBody& rb) {
  if (!rb.body_) return;
  // Disabling the body makes Box2D end its contacts, which only records events. The exits are sent
  // directly below, and the recorded ends later find no pair and are passed over.
  rb.body_->SetEnabled(rb.simulated_);
  if (!rb.simulated_)
    for (Collider* c : std::vector<Collider*>(rb.colliders_)) exitAllPairsOf(c->id_, true);
}

// --- the step ----------------------------------------------------------------------

void PhysicsWorld::syncTransforms() {
  // Layers are compared by value on every sync, whether or not the transform's flag is raised.
  for (Collider* c : colliders_) {
    const int layer = c->layer();
    if (layer == c->cachedLayer_) continue;
    c->cachedLayer_ = layer;
    for (b2Fixture* f : c->fixtures_) f->Refilter();
  }

  auto teleport = [](b2Body* body, Vec2 position, float radians) {
    const b2Vec2& now = body->GetPosition();
    // An exact match leaves the body alone, so a raised flag without real movement does not wake
    // anything. The return value tells the caller whether it moved.
    if (now.x == position.x && now.y == position.y && body->GetAngle() == radians) return false;
    body->SetTransform(toB2(position), radians);
    if (body->GetType() != b2_staticBody) body->SetAwake(true);
    // Whatever rests on it must notice it went.
    for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next) edge->other->SetAwake(true);
    return true;
  };

  for (RigidBody* rb : bodies_) {
    const Transform& t = rb->transform();
    if (t.hasChanged()) teleport(rb->body_, t.position(), t.rotation() * kDegToRad);
  }
  for (size_t i = 0; i < colliders_.size(); ++i) {
    Collider& c = *colliders_[i];
    const Transform& t = c.transform();
    if (!t.hasChanged()) continue;
    // Reparented under another body (a hitbox handed to an attack point): it moves
    // with that body from now on. Detaching moves the last collider into this slot,
    // so the slot is looked at again.
    if (bodyFor(c) != c.rigidBody_) {
      detach(c, true);
      attach(c);
      // At slot 0 the unsigned index wraps round, and the loop's increment brings it back to 0.
      --i;
      continue;
    }
    // A static collider moved onto a body at rest (a coin homing in on a hero standing
    // still) is met only if that body wakes: nothing else updates the pair.
    if (c.ownsBody_ && teleport(c.body_, t.position(), t.rotation() * kDegToRad) && c.body_->GetType() == b2_staticBody)
      wakeTouching(c);
    // A body that moved as a whole leaves this unchanged; moving or scaling something between the
    // collider and its body causes a rebuild.
    if (placementChanged(c)) colliderShapeChanged(c);
  }
  // Cleared only after both loops: a body and a collider on the same object share one transform,
  // and clearing it in the first loop would hide the move from the second.
  for (RigidBody* rb : bodies_) rb->transform().clearChanged();
  for (Collider* c : colliders_) c->transform().clearChanged();
}

void PhysicsWorld::step(float seconds) {
  world_.Step(seconds, PhysicsSystem::kVelocityIterations, PhysicsSystem::kPositionIterations);
}

void PhysicsWorld::writeBack() {
  // Children first: a parent's write-back then carries them by its own motion, so an
  // object riding a moving parent keeps its place on it.
  bool nested = false;
  for (RigidBody* rb : writeOrder_) {
    // Counts the ancestors: 0 for a root object.
    int depth = 0;
    for (const SceneObject* p = rb->object().parent(); p; p = p->parent()) ++depth;
    rb->depth_ = depth;
    nested = nested || depth > 0;
  }
  if (nested) {
    // Insertion sort, deepest first: depths 0, 2, 1 become 2, 1, 0. The list stays sorted from
    // step to step, so there is usually little to move, and equal depths keep their order.
    for (size_t i = 1; i < writeOrder_.size(); ++i) {
      RigidBody* rb = writeOrder_[i];
      size_t j = i;
      while (j > 0 && writeOrder_[j - 1]->depth_ < rb->depth_) {
        writeOrder_[j] = writeOrder_[j - 1];
        --j;
      }
      writeOrder_[j] = rb;
    }
  }
  for (RigidBody* rb : writeOrder_) {
    b2Body* body = rb->body_;
    // Static, sleeping and disabled bodies are not moving by simulation, so their transforms are
    // left as they are.
    if (body->GetType() == b2_staticBody || !body->IsAwake() || !body->IsEnabled()) continue;
    rb->transform().setPositionAndRotationFromSimulation(fromB2(body->GetPosition()), body->GetAngle() * kRadToDeg);
  }
}

// --- contacts ------------------------------------------------------------------------

bool PhysicsWorld::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
  const Collider* a = colliderOf(fa);
  const Collider* b = colliderOf(fb);
  if (!a || !b) return false;
  // Uses the cached layer, which changes together with the Refilter calls; new contacts and
  // existing ones are then judged by the same value.
  if (!settings_.layersCollide(a->cachedLayer_, b->cachedLayer_)) return false;
  return ignored_.empty() || !ignored_.count(pairKey(a->id_, b->id_));
}

void PhysicsWorld::BeginContact(b2Contact* contact) { recordContact(contact, true); }

void PhysicsWorld::EndContact(b2Contact* contact) { recordContact(contact, false); }

// Only notes the event, because Box2D is locked during its step and may not be changed by
// handlers. Ids are stored instead of pointers, since a collider may be gone by the time of
// delivery.
void PhysicsWorld::recordContact(b2Contact* contact, bool begin) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  const Collider* a = colliderOf(fa);
  const Collider* b = colliderOf(fb);
  if (!a || !b) return;
  ContactEvent& e = events_.emplace_back();
  e.a = a->id_;
  e.b = b->id_;
  e.begin = begin;
  // Taken now, because the solver changes the velocities before the delivery.
  e.velocityA = fa->GetBody()->GetLinearVelocity();
  e.velocityB = fb->GetBody()->GetLinearVelocity();
  // Sensors have no manifold, and at the end of a contact there are no points left to report.
  if (begin && !fa->IsSensor() && !fb->IsSensor()) {
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    e.pointCount = std::min(contact->GetManifold()->pointCount, 2);
    e.normal = manifold.normal;
    for (int i = 0; i < e.pointCount; ++i) e.points[i] = manifold.points[i];
  }
}

// Works in two passes. The first adds all recorded events to the pair table; the second looks at
// what each changed pair amounts to and sends at most one message kind for it. A box passing from
// one triangle of a split outline to the next counts 1, 2, 1 and causes none.
void PhysicsWorld::deliverContacts() {
  if (events_.empty()) return;
  // Swapped out so that events recorded while handlers run collect in events_ and wait for the
  // next delivery.
  processing_.swap(events_);
  for (const ContactEvent& e : processing_) {
    const std::uint64_t key = pairKey(e.a, e.b);
    PairState* pair = nullptr;
    if (e.begin) {
      Collider* ca = onlineById(e.a);
      Collider* cb = onlineById(e.b);
      // A collider switched off after the contact began no longer gets an enter.
      if (!ca || !cb) continue;
      auto [it, inserted] = pairs_.try_emplace(key);
      pair = &it->second;
      if (inserted) {
        pair->a = ca;
        pair->b = cb;
        pair->trigger = pair->a->isTrigger_ || pair->b->isTrigger_;
        // Tells this pair from a later one between the same two colliders, which would have the
        // same key.
        pair->serial = ++nextSerial_;
      }
    } else {
      auto it = pairs_.find(key);
      // exitAllPairsOf already settled this pair, so its recorded end has nothing left to do.
      if (it == pairs_.end()) continue;
      pair = &it->second;
    }
    // Store the event as seen from the pair's first collider.
    ContactEvent oriented = e;
    // Box2D may name the two fixtures in either order. Swapping the sides and turning the normal
    // makes all events of a pair read alike.
    if (e.a != pair->a->id_) {
      std::swap(oriented.a, oriented.b);
      std::swap(oriented.velocityA, oriented.velocityB);
      oriented.normal = -e.normal;
    }
    if (e.begin) {
      // Counts shape contacts, and the first one supplies the enter data. A rebuild goes 1, 0, 1
      // with delivered still set, so nothing is sent; a touch within one step goes 0, 1, 0 and is
      // dropped unsent.
      if (pair->contacts++ == 0 && !pair->delivered) pair->enter = oriented;
    } else {
      pair->contacts = std::max(0, pair->contacts - 1);
      pair->exit = oriented;
    }
    // The flag puts each pair in the list once, at the place of its first change.
    if (!pair->dirty) {
      pair->dirty = true;
      dirtyPairs_.push_back(key);
    }
  }
  processing_.clear();

  delivering_ = true;
  for (size_t i = 0; i < dirtyPairs_.size(); ++i) {
    const std::uint64_t key = dirtyPairs_[i];
    // Looked up again for each key, because an earlier handler may have removed the pair.
    auto it = pairs_.find(key);
    if (it == pairs_.end()) continue;
    PairState& pair = it->second;
    pair.dirty = false;
    if (pair.contacts > 0) {
      if (!pair.delivered) sendEnter(key);
    } else {
      // Copied and erased before the handlers run; otherwise one that switches off a collider
      // would find the pair and send the same exit again.
      PairState ended = pair;
      pairs_.erase(it);
      if (ended.delivered) sendExit(ended);
    }
  }
  dirtyPairs_.clear();
  delivering_ = false;
}

// Each side is marked as entered just before its own call. If the first side's handler ends the
// pair, exitAllPairsOf then sends it an exit and leaves out the second side. The values needed are
// copied first, since the table entry may vanish during the call.
void PhysicsWorld::sendEnter(std::uint64_t key) {
  auto it = pairs_.find(key);
  PairState& pair = it->second;
  pair.delivered = true;
  pair.enteredA = true;
  const std::uint32_t serial = pair.serial;
  Collider* a = pair.a;
  Collider* b = pair.b;
  const bool trigger = pair.trigger;
  const ContactEvent data = pair.enter;
  deliver(*a, *b, trigger, true, data, true);
  // The first side may have switched the pair off while handling its enter.
  it = pairs_.find(key);
  // The serial also catches a pair that was removed and made again under the same key: that one is
  // owed its own enter.
  if (it == pairs_.end() || it->second.serial != serial) return;
  it->second.enteredB = true;
  deliver(*b, *a, trigger, true, data, false);
}

void PhysicsWorld::sendExit(const PairState& pair) {
  if (pair.enteredA) deliver(*pair.a, *pair.b, pair.trigger, false, pair.exit, true);
  if (pair.enteredB) deliver(*pair.b, *pair.a, pair.trigger, false, pair.exit, false);
}

void PhysicsWorld::exitAllPairsOf(std::uint32_t id, bool deliverExits) {
  // Keys are gathered first, as handlers may change the table during the loop. Sorting makes the
  // order of exits independent of how the table stores them.
  std::vector<std::uint64_t> keys;
  for (const auto& [key, pair] : pairs_)
    if (pair.a->id_ == id || pair.b->id_ == id) keys.push_back(key);
  if (keys.empty()) return;
  std::sort(keys.begin(), keys.end());
  for (std::uint64_t key : keys) {
    auto it = pairs_.find(key);
    if (it == pairs_.end()) continue;
    PairState ended = it->second;
    pairs_.erase(it);
    if (!deliverExits || !ended.delivered) continue;
    // No contact event belongs to an exit sent here, so any older exit data is replaced by a blank
    // record with just the two ids.
    ended.exit = ContactEvent{};
    ended.exit.a = ended.a->id_;
    ended.exit.b = ended.b->id_;
    sendExit(ended);
  }
}

// Calls every component of self's object and describes the contact from its side. selfIsA says
// whether self is the pair's first collider, which decides the sign of the normal and of the
// velocity.
void PhysicsWorld::deliver(Collider& self, Collider& other, bool trigger, bool enter, const ContactEvent& data,
                           bool selfIsA) {
  SceneObject& object = self.object();
  const auto& components = object.components();
  if (trigger) {
    // Index loop: a handler may add components.
    for (size_t i = 0; i < components.size(); ++i) {
      Component* c = components[i].get();
      if (enter)
        c->onTriggerEnter(other);
      else
        c->onTriggerExit(other);
    }
    return;
  }
  Collision collision;
  collision.collider = &other;
  collision.object = &other.object();
  collision.rigidBody = other.rigidBody_;
  collision.ownCollider = &self;
  collision.pointCount = data.pointCount;
  for (int i = 0; i < data.pointCount; ++i) collision.points[i] = fromB2(data.points[i]);
  // Stored normals point from the pair's first collider to its second.
  collision.normal = selfIsA ? -fromB2(data.normal) : fromB2(data.normal);
  // Receiver minus other: with A moving at (3, 0) and B at (1, 0), A is told (2, 0) and B (-2, 0).
  collision.relativeVelocity =
      selfIsA ? fromB2(data.velocityA - data.velocityB) : fromB2(data.velocityB - data.velocityA);
  for (size_t i = 0; i < components.size(); ++i) {
    Component* c = components[i].get();
    if (enter)
      c->onContactEnter(collision);
    else
      c->onContactExit(collision);
  }
}

int PhysicsWorld::touchingPairCount() const {
  int n = 0;
  // Pairs whose enter has not been sent are in the table too, so only delivered ones count.
  for (const auto& [key, pair] : pairs_) n += pair.delivered ? 1 : 0;
  return n;
}

// The pair is remembered by ids, so it can be set while either collider is offline; there are then
// no fixtures to refilter, and ShouldCollide reads the set once they exist.
void PhysicsWorld::ignore(Collider& a, Collider& b, bool ignore) {
  const std::uint64_t key = pairKey(a.id_, b.id_);
  if (ignore)
    ignored_.insert(key);
  else
    ignored_.erase(key);
  // Re-filter: touching contacts of an ignored pair end in the next step, and an
  // overlapping pair allowed again is found anew.
  for (b2Fixture* f : a.fixtures_) f->Refilter();
  for (b2Fixture* f : b.fixtures_) f->Refilter();
}

bool PhysicsWorld::ignoring(const Collider& a, const Collider& b) const {
  return ignored_.count(pairKey(a.id_, b.id_)) > 0;
}

// --- queries -------------------------------------------------------------------------

bool PhysicsWorld::passes(const b2Fixture& fixture, LayerMask mask, bool triggers) const {
  const Collider* c = colliderOf(&fixture);
  if (!c || !c->online_) return false;
  // Reads the object's current layer, not the cached one, so a query notices a layer change before
  // the next sync. Mask 5 admits layers 0 and 2 but not 1.
  if (!((mask >> c->layer()) & 1u)) return false;
  if (fixture.IsSensor() && !triggers) return false;
  return fixture.GetBody()->IsEnabled();
}

bool PhysicsWorld::exactOverlap(b2Fixture& fixture, const b2Shape& query, const b2Transform& queryTransform) const {
  const b2Shape* shape = fixture.GetShape();
  const b2Transform& bodyTransform = fixture.GetBody()->GetTransform();
  // Box2D pads polygons and edges with a skin; queries measure the true outlines so
  // that "within r" means within r.
  const float radius = (shape->m_type == b2Shape::e_circle ? shape->m_radius : 0.0f) +
                       (query.m_type == b2Shape::e_circle ? query.m_radius : 0.0f);
  b2AABB queryBox;
  query.ComputeAABB(&queryBox, queryTransform, 0);
  for (int32 child = 0, n = shape->GetChildCount(); child < n; ++child) {
    // A chain has one child per segment, so the cheap box test skips distant segments. A shape
    // with a single child has already been found by its box.
    if (n > 1) {
      b2AABB childBox;
      shape->ComputeAABB(&childBox, bodyTransform, child);
      if (!b2TestOverlap(childBox, queryBox)) continue;
    }
    b2DistanceInput input;
    input.proxyA.Set(shape, child);
    input.proxyB.Set(&query, 0);
    input.transformA = bodyTransform;
    input.transformB = queryTransform;
    input.useRadii = false;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);
    // With useRadii off, a circle is measured from its centre and its radius is added here.
    // Circles of radius 0.5 and 1 overlap while their centres are at most 1.5 apart, plus the
    // tolerance.
    if (output.distance <= radius + kQueryTolerance) return true;
  }
  return false;
}

namespace {
template <typename Visit> void queryBox(b2World& world, const b2AABB& box, Visit& visit) {
  QueryCallback<Visit> callback(visit);
  world.QueryAABB(&callback, box);
}
} // namespace

// What a shape placed at xf overlaps: the first collider made (or all, in creation
// order) among those that pass the mask and the trigger choice.
Collider* PhysicsWorld::overlapShape(const b2Shape& shape, const b2Transform& xf, LayerMask mask, bool triggers,
                                     std::vector<Collider*>* all) {
  b2AABB box;
  shape.ComputeAABB(&box, xf, 0);
  Collider* best = nullptr;
  auto visit = [&](b2Fixture* f) {
    if (!passes(*f, mask, triggers)) return true;
    Collider* c = colliderOf(f);
    // The cheap refusals come before the exact test: a collider already listed through another
    // fixture, or one no older than the best so far. Returning true only moves the query on to the
    // next fixture.
    if (all ? std::find(all->begin(), all->end(), c) != all->end() : (best && best->id_ <= c->id_)) return true;
    if (!exactOverlap(*f, shape, xf)) return true;
    if (all)
      all->push_back(c);
    else
      best = c;
    return true;
  };
  queryBox(world_, box, visit);
  if (!all) return best;
  // The query visits fixtures in tree order, so the list is put in id order afterwards.
  std::sort(all->begin(), all->end(), [](const Collider* x, const Collider* y) { return x->id_ < y->id_; });
  return all->empty() ? nullptr : all->front();
}

Collider* PhysicsWorld::overlapCircle(Vec2 center, float radius, LayerMask mask, bool triggers,
                                      std::vector<Collider*>* all) {
  if (all) all->clear();
  // The negated comparison also turns away a radius that is not a number. Zero is allowed and
  // measures from the centre point.
  if (!finite(center) || !(radius >= 0.0f) || !std::isfinite(radius)) return nullptr;
  b2CircleShape circle;
  circle.m_radius = radius;
  b2Transform xf;
  xf.Set(toB2(center), 0.0f);
  return overlapShape(circle, xf, mask, triggers, all);
}

Collider* PhysicsWorld::overlapBox(Vec2 center, Vec2 size, float degrees, LayerMask mask, bool triggers,
                                   std::vector<Collider*>* all) {
  if (all) all->clear();
  if (!finite(center) || !finite(size) || !std::isfinite(degrees)) return nullptr;
  // A negative size means the same box as a positive one; a box without width or height finds
  // nothing.
  const float hx = std::fabs(size.x) * 0.5f;
  const float hy = std::fabs(size.y) * 0.5f;
  if (!(hx > 0.0f) || !(hy > 0.0f)) return nullptr;
  b2PolygonShape boxShape;
  boxShape.SetAsBox(hx, hy);
  b2Transform xf;
  xf.Set(toB2(center), degrees * kDegToRad);
  return overlapShape(boxShape, xf, mask, triggers, all);
}

Collider* PhysicsWorld::overlapPoint(Vec2 point, LayerMask mask, bool triggers) {
  if (!finite(point)) return nullptr;
  b2AABB box;
  box.lowerBound = toB2(point) - b2Vec2(kQueryTolerance, kQueryTolerance);
  box.upperBound = toB2(point) + b2Vec2(kQueryTolerance, kQueryTolerance);
  Collider* best = nullptr;
  auto visit = [&](b2Fixture* f) {
    if (!passes(*f, mask, triggers)) return true;
    Collider* c = colliderOf(f);
    if (best && best->id_ <= c->id_) return true;
    // The small box only gathers candidates; this decides. Box2D's TestPoint is false for edges
    // and chains, which have no inside, so terrain lines are not found by points.
    if (f->TestPoint(toB2(point))) best = c;
    return true;
  };
  queryBox(world_, box, visit);
  return best;
}

RaycastHit PhysicsWorld::raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask, bool triggers) {
  RaycastHit hit;
  // Zero, negative and not-a-number distances give no hit. Infinity passes and is cut to the
  // longest ray below.
  if (!finite(origin) || !finite(direction) || !(distance > 0.0f)) return hit;
  const Vec2 d = direction.normalized();
  if (d.x == 0.0f && d.y == 0.0f) return hit;
  distance = std::min(distance, kLongestRay);
  // Box2D reports no hit for a circle or polygon the ray starts inside, so that case is answered
  // before casting.
  if (Collider* inside = overlapPoint(origin, mask, triggers)) {
    hit.collider = inside;
    hit.object = &inside->object();
    hit.point = origin;
    hit.normal = -d;
    hit.distance = 0.0f;
    return hit;
  }
  // Hit fractions run from 0 to 1, so the first accepted hit replaces this.
  float bestFraction = 2.0f;
  auto visit = [&](b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) -> float {
    if (!passes(*f, mask, triggers)) return -1.0f;
    if (f->GetShape()->m_type == b2Shape::e_chain && fromBehind(*f, point, toB2(d))) return -1.0f;
    Collider* c = colliderOf(f);
    if (fraction < bestFraction || (fraction == bestFraction && c->id_ < hit.collider->id_)) {
      bestFraction = fraction;
      hit.collider = c;
      hit.point = fromB2(point);
      hit.normal = fromB2(normal);
    }
    // Returning the fraction shortens the ray to this hit, while -1 above skips a fixture and
    // keeps the length. On a ray of 10, a hit at 0.7 and then one at 0.3 ends with distance 3.
    // Equal fractions go to the lower id.
    return fraction;
  };
  RayCallback<decltype(visit)> callback(visit);
  world_.RayCast(&callback, toB2(origin), toB2(origin + d * distance));
  if (hit.collider) {
    hit.object = &hit.collider->object();
    hit.distance = bestFraction * distance;
  }
  return hit;
}

bool PhysicsWorld::overlapsPoint(const Collider& collider, Vec2 point) const {
  // An offline collider has no fixtures, so the answer is false.
  for (const b2Fixture* f : collider.fixtures_)
    if (f->TestPoint(toB2(point))) return true;
  return false;
}

void PhysicsWorld::bounds(const Collider& collider, Vec2& lower, Vec2& upper) const {
  bool any = false;
  b2AABB all;
  all.lowerBound.SetZero();
  all.upperBound.SetZero();
  for (const b2Fixture* f : collider.fixtures_) {
    const b2Shape* shape = f->GetShape();
    for (int32 child = 0; child < shape->GetChildCount(); ++child) {
      b2AABB box;
      shape->ComputeAABB(&box, f->GetBody()->GetTransform(), child);
      // The first box replaces the zero box instead of joining it, which would stretch the result
      // to the world's origin.
      if (any)
        all.Combine(box);
      else
        all = box;
      any = true;
    }
  }
  if (!any) {
    lower = upper = collider.transform().position();
    return;
  }
  lower = fromB2(all.lowerBound);
  upper = fromB2(all.upperBound);
}

void PhysicsWorld::debugShapes(DebugShapes& out) const {
  out.clear();
  for (const Collider* c : colliders_) {
    for (const b2Fixture* f : c->fixtures_) {
      const b2Transform& xf = f->GetBody()->GetTransform();
      const b2Shape* shape = f->GetShape();
      DebugOutline outline;
      // Points of all outlines share one list; the start is noted here and the count is found
      // below from how far the list has grown.
      outline.firstPoint = static_cast<std::uint32_t>(out.points.size());
      outline.layer = c->cachedLayer_;
      const bool chain = shape->m_type == b2Shape::e_chain || shape->m_type == b2Shape::e_edge;
      outline.kind = c->isTrigger_ ? DebugShapeKind::Trigger : (chain ? DebugShapeKind::Chain : DebugShapeKind::Solid);
      outline.color = outline.kind == DebugShapeKind::Trigger ? settings_.triggerColor
                      : outline.kind == DebugShapeKind::Chain ? settings_.chainColor
                                                              : settings_.solidColor;
      switch (shape->m_type) {
      case b2Shape::e_circle: {
        const auto* circle = static_cast<const b2CircleShape*>(shape);
        const b2Vec2 center = b2Mul(xf, circle->m_p);
        for (int i = 0; i < kCircleSegments; ++i) {
          const float a = 2.0f * kPi * static_cast<float>(i) / kCircleSegments;
          // 20 points, 18 degrees apart, starting on the right-hand side of the circle.
          out.points.push_back({center.x + circle->m_radius * std::cos(a), center.y + circle->m_radius * std::sin(a)});
        }
        outline.closed = true;
        break;
      }
      case b2Shape::e_polygon: {
        const auto* polygon = static_cast<const b2PolygonShape*>(shape);
        for (int32 i = 0; i < polygon->m_count; ++i) out.points.push_back(fromB2(b2Mul(xf, polygon->m_vertices[i])));
        outline.closed = true;
        break;
      }
      case b2Shape::e_edge: {
        const auto* edge = static_cast<const b2EdgeShape*>(shape);
        out.points.push_back(fromB2(b2Mul(xf, edge->m_vertex1)));
        out.points.push_back(fromB2(b2Mul(xf, edge->m_vertex2)));
        outline.closed = false;
        break;
      }
      case b2Shape::e_chain: {
        const auto* chainShape = static_cast<const b2ChainShape*>(shape);
        for (int32 i = 0; i < chainShape->m_count; ++i)
          out.points.push_back(fromB2(b2Mul(xf, chainShape->m_vertices[i])));
        // CreateLoop stores the first vertex again at the end, so a looped chain draws closed
        // without joining the ends here.
        outline.closed = false;
        break;
      }
      default:
        break;
      }
      outline.pointCount = static_cast<std::uint32_t>(out.points.size()) - outline.firstPoint;
      if (outline.pointCount > 0) out.outlines.push_back(outline);
    }
  }
}

} // namespace duskrun
