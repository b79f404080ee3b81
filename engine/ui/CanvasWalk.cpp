#include "CanvasWalk.h"

#include "Canvas.h"
#include "CanvasGroup.h"
#include "Graphic.h"
#include "engine/Object.h"

namespace Lumo::UI {

namespace {

struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocks = true;
};

void ApplyGroups(const Object* object, GroupState& groups) {
    object->ForEachComponent<CanvasGroup>([&groups](const CanvasGroup* g) {
        if (!g->Enabled()) {
            return;
        }
        if (g->ignoreParentGroups) {
            groups = GroupState{};
        }
        groups.alpha *= g->alpha;
        groups.interactable = groups.interactable && g->interactable;
        groups.blocks = groups.blocks && g->blocksRaycasts;
    });
}

RectFrame FrameOf(const Object* object, const RectFrame& parentFrame) {
    const RectTransform* rt = object->GetComponent<RectTransform>();
    return rt ? rt->FrameIn(parentFrame) : parentFrame;
}

RectFrame RootParentFrame(const Object* root) {
    const RectTransform* parent = root->Parent() ? root->Parent()->GetComponent<RectTransform>() : nullptr;
    return parent ? parent->Frame() : RectTransform::ScreenFrame();
}

void Walk(const Object* object, const RectFrame& parentFrame, GroupState groups, int order,
          std::vector<GraphicEntry>& out) {
    if (!object->ActiveSelf() || object->IsDestroyed()) {
        return;
    }
    const RectFrame frame = FrameOf(object, parentFrame);
    ApplyGroups(object, groups);
    const Rect screenRect = frame.ScreenRect();
    object->ForEachComponent<Graphic>([&](Graphic* g) {
        if (g->Enabled()) {
            out.push_back({g, frame, screenRect, groups.alpha, groups.interactable, groups.blocks, order});
        }
    });
    for (const Object* child : object->Children()) {
        Walk(child, frame, groups, order, out);
    }
}

// A frame worked out only when a hit test needs it: most of the tree holds no graphic that
// takes a hit, and a press then costs the walk, not the layout of every control on the way.
struct LazyFrame {
    const LazyFrame* parent = nullptr;
    const Object* object = nullptr;
    mutable bool known = false;
    mutable RectFrame frame;

    const RectFrame& Get() const {
        if (!known) {
            frame = FrameOf(object, parent->Get());
            known = true;
        }
        return frame;
    }
};

// The walk of CollectGraphics backwards, front to back, ending at the first graphic that takes
// the point: a press costs a walk down to what it hits, and no list.
Graphic* TopmostAt(const Object* object, const LazyFrame& parentFrame, GroupState groups, Vec2 screen) {
    if (!object->ActiveSelf() || object->IsDestroyed()) {
        return nullptr;
    }
    const LazyFrame frame{&parentFrame, object, false, {}};
    ApplyGroups(object, groups);
    const std::vector<Object*>& children = object->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (Graphic* hit = TopmostAt(*it, frame, groups, screen)) {
            return hit;
        }
    }
    if (!groups.blocks) {
        return nullptr;
    }
    Graphic* hit = nullptr;
    bool inside = false;
    bool tested = false;
    object->ForEachComponent<Graphic>([&](Graphic* g) {
        if (!g->Enabled() || !g->raycastTarget) {
            return;
        }
        if (!tested) {
            tested = true;
            inside = frame.Get().ScreenRect().Contains(screen);
        }
        if (inside) {
            hit = g;  // the last one on the object is drawn on top
        }
    });
    return hit;
}

}  // namespace

void CollectGraphics(std::vector<GraphicEntry>& out) {
    out.clear();
    for (Canvas* canvas : Canvas::RootCanvasesInDrawOrder()) {
        const Object* root = canvas->GetObject();
        Walk(root, RootParentFrame(root), GroupState{}, canvas->sortingOrder, out);
    }
}

Graphic* RaycastGraphics(Vec2 screen) {
    const std::vector<Canvas*> canvases = Canvas::RootCanvasesInDrawOrder();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        const Object* root = (*it)->GetObject();
        const LazyFrame rootParent{nullptr, nullptr, true, RootParentFrame(root)};
        if (Graphic* hit = TopmostAt(root, rootParent, GroupState{}, screen)) {
            return hit;
        }
    }
    return nullptr;
}

}  // namespace Lumo::UI
