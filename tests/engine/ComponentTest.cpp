/*
 * Checks how the engine runs components and keeps objects: which hooks are called and in what
 * order, when destroyed objects really go, how components are found by type, and how positions
 * pass down the hierarchy. The hook tests let components write to the shared events list, step the
 * host frame by frame, and compare the list as a whole, so an extra call fails just like a missing
 * one. The list is cleared after the setup wherever only later calls matter. Destruction waits for
 * the end of a frame, so a test has to step once before it can expect an object to be gone.
 */
#include "EngineFixture.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefab.h"

using Lumo::Object;

namespace {

// An empty pair, so that a search for the base type can be shown to find a component of the
// derived one.
struct Base : Lumo::Component {};
struct Derived : Base {};

// Destroys other objects (and itself) from inside Update, and creates one.
struct Vandal : Lumo::Component {
    // Plain pointers, good only for the one frame in which the victims are destroyed. The test
    // puts the vandal's own object in the list too, so there is no second Update to use them.
    std::vector<Object*> victims;
    Object* made = nullptr;
    void Update() override {
        for (auto* v : victims)
            Object::Destroy(v);
        // Keeps the creation to a single object, however often Update runs.
        if (!made)
            made = Object::Create("made-during-update");
    }
};

// Components with one hook of their own each; the frame walks past the hooks they lack.
struct OnlyUpdate : Lumo::Component {
    // Has to be set before the first frame, since Update writes through it without a check.
    std::vector<std::string>* out = nullptr;
    std::string name;
    void Update() override { out->push_back(name + ".update"); }
};
struct OnlyLate : Lumo::Component {
    std::vector<std::string>* out = nullptr;
    std::string name;
    void LateUpdate() override { out->push_back(name + ".late"); }
};

}  // namespace

TEST_F(EngineTest, EachHookReachesTheComponentsThatHaveItInCreationOrder) {
    // Fills in the list and the name after AddComponent, which is early enough because these
    // components touch them only in a frame hook and no frame has run yet.
    const auto only = [this]<class T>(T* component, const char* name) {
        component->out = &events;
        component->name = name;
        return component;
    };
    Object* u = Object::Create("u");
    only(u->AddComponent<OnlyUpdate>(), "u");
    // A component without any hook of its own, placed among the others to show that the walk gets
    // past it.
    Object::Create("quiet")->AddComponent<Lumo::Component>();
    Object* l = Object::Create("l");
    only(l->AddComponent<OnlyLate>(), "l");
    Object::Create("r")->AddComponent<Recorder>(&events, "r");
    host->Step(2);
    // Drops what the first two frames recorded, so that the list below starts with the frame in
    // which u and l are off.
    events.clear();
    // Switched off and on again, and joined by a newer one: the order stays creation order.
    l->SetActive(false);
    // Two different switches are tried: l goes off with its whole object, u only as a component.
    u->GetComponent<OnlyUpdate>()->SetEnabled(false);
    host->Step();
    l->SetActive(true);
    u->GetComponent<OnlyUpdate>()->SetEnabled(true);
    only(Object::Create("n")->AddComponent<OnlyUpdate>(), "n");
    host->Step();
    // In the second frame u is back ahead of r although it was switched on later, and n comes last
    // as the newest. Every update comes before the first late update, which is why l, created
    // before r, still follows n.
    EXPECT_EQ(events, (std::vector<std::string>{"r.update", "r.late",  // the frame with u and l off
                                                "u.update", "r.update", "n.update", "l.late", "r.late"}));
}

TEST_F(EngineTest, StartRunsBeforeFirstUpdateAndHooksRunInFrameOrder) {
    auto* a = Object::Create("a");
    a->AddComponent<Recorder>(&events, "a");
    // Awake and enable have already run when AddComponent returns, without any frame.
    EXPECT_EQ(events, (std::vector<std::string>{"a.awake", "a.enable"}));
    events.clear();
    host->Step();
    host->Step();
    // Start comes once, in the first frame and ahead of the first update; the second frame has
    // only the two frame hooks.
    EXPECT_EQ(events, (std::vector<std::string>{"a.start", "a.update", "a.late", "a.update", "a.late"}));
}

TEST_F(EngineTest, UpdatesRunInCreationOrderAndSkipInactiveObjects) {
    auto* first = Object::Create("first");
    first->AddComponent<Recorder>(&events, "first");
    auto* parent = Object::Create("parent");
    auto* child = Object::Create("child", parent);
    child->AddComponent<Recorder>(&events, "child");
    host->Step();
    events.clear();
    parent->SetActive(false);
    // Switching the parent off reaches the child at once, before another frame runs, although the
    // child itself was not touched.
    EXPECT_EQ(events, (std::vector<std::string>{"child.disable"}));
    events.clear();
    host->Step();
    EXPECT_EQ(events, (std::vector<std::string>{"first.update", "first.late"}));
    parent->SetActive(true);
    // Cleared after the parent is switched on again, so whatever that records stays out of the
    // list and only the frame is compared.
    events.clear();
    host->Step();
    EXPECT_EQ(events, (std::vector<std::string>{"first.update", "child.update", "first.late", "child.late"}));
}

TEST_F(EngineTest, ApplicationNotificationsReachEveryComponent) {
    Object::Create("a")->AddComponent<Recorder>(&events, "a");
    events.clear();
    auto& engine = host->GetEngine();
    // The notifications are sent directly and no frame is stepped, so each must reach the
    // component within the call.
    engine.NotifyPause(true);
    engine.NotifyPause(false);
    engine.NotifyFocus(false);
    engine.NotifyQuit();
    EXPECT_EQ(events, (std::vector<std::string>{"a.pause", "a.resume", "a.blur", "a.quit"}));
}

TEST_F(EngineTest, DestroyIsDeferredToTheEndOfTheFrameAndSafeDuringIteration) {
    // The vandal is created first, so its Update runs before the one of the object it destroys.
    auto* vandal = Object::Create("vandal")->AddComponent<Vandal>();
    auto* later = Object::Create("later");
    later->AddComponent<Recorder>(&events, "later");
    vandal->victims = {later, vandal->GetObject()};
    events.clear();
    host->Step();
    // Marked during the update pass: skipped from then on, gone at the end of the frame.
    EXPECT_EQ(events, (std::vector<std::string>{"later.start", "later.disable", "later.destroy"}));
    EXPECT_EQ(Object::Find("vandal"), nullptr);
    EXPECT_NE(Object::Find("made-during-update"), nullptr);
    events.clear();
    // A further frame must bring no call to the destroyed recorder. The object made during the
    // update has no component that records, so the list stays empty.
    host->Step();
    EXPECT_TRUE(events.empty());
}

TEST_F(EngineTest, GetComponentFindsDerivedTypesAndWeakAnswersNullOnceGone) {
    auto* o = Object::Create("o");
    auto* d = o->AddComponent<Derived>();
    EXPECT_EQ(o->GetComponent<Base>(), d);
    EXPECT_EQ(Object::FindObjectOfType<Base>(), d);
    Lumo::Weak<Base> weak(d);
    EXPECT_EQ(weak.Get(), d);
    Object::Destroy(o);
    EXPECT_TRUE(weak);  // still there until the frame ends
    host->Step();
    EXPECT_FALSE(weak);
    EXPECT_EQ(Object::FindObjectOfType<Base>(), nullptr);
}

// The walk without a list meets what the list holds, in its order: the object, then each
// active child's subtree; inactive children only when asked for.
TEST_F(EngineTest, ComponentsInChildrenAreVisitedAsTheyAreListed) {
    auto* root = Object::Create("root");
    auto* first = Object::Create("first");
    auto* hidden = Object::Create("hidden");
    auto* grandchild = Object::Create("grandchild");
    first->SetParent(root);
    hidden->SetParent(root);
    grandchild->SetParent(first);
    hidden->SetActive(false);
    // The components are added in an order that differs from the tree, so a walk in order of
    // creation would not give the expected list.
    for (Object* o : {grandchild, hidden, root, first}) {
        o->AddComponent<Derived>();
    }
    // Gives the root two matches, which both have to be visited.
    root->AddComponent<Base>();
    for (const bool includeInactive : {false, true}) {
        std::vector<Base*> visited;
        root->ForEachComponentInChildren<Base>([&visited](Base* found) { visited.push_back(found); },
                                               includeInactive);
        EXPECT_EQ(visited, root->GetComponentsInChildren<Base>(includeInactive)) << includeInactive;
        // The root's two, first and grandchild make 4; the inactive hidden object is the fifth and
        // counts only when asked for.
        EXPECT_EQ(visited.size(), includeInactive ? 5u : 4u);
    }
}

TEST_F(EngineTest, PrefabsBuildNamedObjectsUnderAParent) {
    Lumo::Prefabs::Register("Crate", [](Object& o) { o.AddComponent<Derived>(); });
    auto* parent = Object::Create("parent");
    auto* crate = Lumo::Prefabs::Instantiate("Crate", parent);
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->Parent(), parent);
    EXPECT_NE(crate->GetComponent<Base>(), nullptr);
    // Capturing has to begin before the failing call, because the log message is part of what is
    // checked.
    Lumo::LogCapture log;
    EXPECT_EQ(Lumo::Prefabs::Instantiate("NoSuchPrefab"), nullptr);
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Error, "NoSuchPrefab"));
    // The registration does not end with the objects of this test, so it is removed here and later
    // tests do not find a "Crate".
    Lumo::Prefabs::ClearRegistry();
}

TEST_F(EngineTest, TransformsComposeThroughTheHierarchy) {
    auto* parent = Object::Create("parent");
    parent->SetLocalPosition({2, 3, 0});
    parent->SetLocalScale({2, 2, 1});
    auto* child = Object::Create("child", parent);
    child->SetLocalPosition({1, 1, 0});
    // The parent's scale applies to the child's offset before the parent's position is added: 2 +
    // 2 * 1 = 4 and 3 + 2 * 1 = 5.
    EXPECT_FLOAT_EQ(child->Position().x, 4);
    EXPECT_FLOAT_EQ(child->Position().y, 5);
    child->SetPosition({0, 0, 0});
    // Placing the child in the world works the sum backwards: (0 - 2) / 2 = -1 and (0 - 3) / 2 =
    // -1.5.
    EXPECT_FLOAT_EQ(child->LocalPosition().x, -1);
    EXPECT_FLOAT_EQ(child->LocalPosition().y, -1.5f);
}

// A kept world position follows every change above it: each change of an ancestor, made after
// the positions below were read, gives what a fresh walk up the parents gives.
TEST_F(EngineTest, AKeptWorldPositionFollowsEveryChangeAbove) {
    // Every change gets all four objects and uses what it needs. The lambdas capture nothing,
    // which is what lets them convert to the plain function pointer.
    struct Change {
        const char* what;
        void (*apply)(Object* root, Object* middle, Object* leaf, Object* other);
    };
    const Change changes[] = {
        {"root moved",
         [](Object* r, Object*, Object*, Object*) {
             r->SetLocalPosition({5, -2, 0});
         }},
        {"root scaled",
         [](Object* r, Object*, Object*, Object*) {
             r->SetLocalScale({3, 0.5f, 1});
         }},
        {"root turned", [](Object* r, Object*, Object*, Object*) { r->SetLocalRotation(90); }},
        {"middle placed in the world",
         [](Object*, Object* m, Object*, Object*) {
             m->SetPosition({7, 7, 0});
         }},
        {"middle moved to another parent", [](Object*, Object* m, Object*, Object* o) { m->SetParent(o); }},
        {"middle made a root", [](Object*, Object* m, Object*, Object*) { m->SetParent(nullptr); }},
        {"leaf moved",
         [](Object*, Object*, Object* l, Object*) {
             l->SetLocalPosition({-1, 4, 0});
         }},
    };
    // Each change gets a new tree, so none builds on another. Before the change middle stands at
    // 4,5 and leaf at 2 * 0.5 + 4 = 5 and 2 * -1 + 5 = 3. With the root scaled to 3 and 0.5 they
    // have to read 5,3.5 and 6.5,3.
    for (const Change& change : changes) {
        auto* root = Object::Create("root");
        root->SetLocalPosition({2, 3, 0});
        root->SetLocalScale({2, 2, 1});
        auto* middle = Object::Create("middle", root);
        middle->SetLocalPosition({1, 1, 0});
        auto* leaf = Object::Create("leaf", middle);
        leaf->SetLocalPosition({0.5f, -1, 0});
        auto* other = Object::Create("other");
        other->SetLocalPosition({-10, 0, 0});
        other->SetLocalScale({4, 4, 1});
        (void)leaf->Position();  // kept from here on
        (void)middle->Position();

        change.apply(root, middle, leaf, other);
        for (const Object* o : {middle, leaf}) {
            // The expected place is worked out from the parent and the local position, or is the
            // local position itself when middle has become a root. The comparison is exact, so a
            // kept value must equal the fresh one to the last bit.
            const Lumo::Vec3 fresh =
                o->Parent() ? o->Parent()->TransformPoint(o->LocalPosition()) : o->LocalPosition();
            EXPECT_EQ(o->Position().x, fresh.x) << change.what << ": " << o->Name();
            EXPECT_EQ(o->Position().y, fresh.y) << change.what << ": " << o->Name();
        }
        // Middle is listed by itself because two of the changes take it out from under root.
        for (Object* o : {root, middle, other}) {
            Object::Destroy(o);
        }
        // The frame carries the destruction out, so the next round does not start with objects of
        // the same names still about.
        host->Step();
    }
}
