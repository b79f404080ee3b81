// Cost of one frame of a scene the size of a level: 500 objects, 50 of them with an update
// hook, 20 of them moving on tweens.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/Testing.h"
#include "engine/Tween.h"

namespace {

struct Spinner : Lumo::Component {
    float angle = 0;
    void Update() override {
        angle += 1;
        GetObject()->SetLocalRotation(angle);
    }
};

void BM_Frame500Objects(benchmark::State& state) {
    Lumo::HeadlessEngine host(std::filesystem::temp_directory_path() / "fondant-bench-engine");
    std::vector<Lumo::Object*> objects;
    auto* root = Lumo::Object::Create("board");
    for (int i = 0; i < 500; ++i) {
        auto* o = Lumo::Object::Create("tile", root);
        o->SetLocalPosition({static_cast<float>(i % 9), static_cast<float>(i / 9), 0});
        o->AddComponent<Lumo::SpriteRenderer>()->sprite = "candy_blue";
        if (i % 10 == 0) o->AddComponent<Spinner>();
        objects.push_back(o);
    }
    host.Step();
    int frame = 0;
    for (auto _ : state) {
        // Keep 20 tweens running: restart them as they end.
        if (Lumo::Tween::RunningCount() < 20) {
            for (int i = static_cast<int>(Lumo::Tween::RunningCount()); i < 20; ++i) {
                auto* o = objects[(frame * 7 + i * 13) % objects.size()];
                Lumo::Tween::Move(o, o->Position() + Lumo::Vec3{0, -1, 0}, 0.25f, Lumo::Ease::InQuad);
            }
        }
        host.Step();
        ++frame;
    }
    state.counters["tweens"] = static_cast<double>(Lumo::Tween::RunningCount());
}
BENCHMARK(BM_Frame500Objects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
