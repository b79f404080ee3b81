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

void Walk(const Object* object, const RectFrame& parentFrame, GroupState groups, int order,
          std::vector<GraphicEntry>& out) {
    if (!object->ActiveSelf() || object->IsDestroyed()) {
        return;
    }
    const RectTransform* rt = object->GetComponent<RectTransform>();
    const RectFrame frame = rt ? rt->FrameIn(parentFrame) : parentFrame;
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

}  // namespace

void CollectGraphics(std::vector<GraphicEntry>& out) {
    out.clear();
    for (Canvas* canvas : Canvas::RootCanvasesInDrawOrder()) {
        const Object* root = canvas->GetObject();
        const RectTransform* parent =
            root->Parent() ? root->Parent()->GetComponent<RectTransform>() : nullptr;
        Walk(root, parent ? parent->Frame() : RectTransform::ScreenFrame(), GroupState{},
             canvas->sortingOrder, out);
    }
}

}  // namespace Lumo::UI
