#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace Lumo::UI {

// Callbacks a control raises (a button's click, an input field's end of editing).
// A listener may add or remove listeners while being called; the change counts from the next call.
template <class... Args>
class Listeners {
public:
    using Fn = std::function<void(Args...)>;

    int AddListener(Fn fn) {
        const int id = nextId++;
        entries.push_back({id, std::move(fn)});
        return id;
    }
    void RemoveListener(int id) {
        std::erase_if(entries, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { entries.clear(); }
    size_t Count() const { return entries.size(); }
    void Invoke(Args... args) const {
        const std::vector<Entry> snapshot = entries;
        for (const Entry& e : snapshot) {
            if (e.fn) {
                e.fn(args...);
            }
        }
    }

private:
    struct Entry {
        int id;
        Fn fn;
    };
    std::vector<Entry> entries;
    int nextId = 1;
};

}  // namespace Lumo::UI
