#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace OstrelSDK {

// The member names of one object being read, by position: finds a repeated name without keeping
// a copy of any name (a long ledger has a hundred thousand). The names themselves stay in the
// object's members, read back through `nameAt(position)`, which may move between calls; only
// positions are kept here. One flat table, no allocation per member.
class MemberNames {
public:
    static constexpr std::size_t None = static_cast<std::size_t>(-1);

    // The position of `name` among the names added so far, or None.
    template <class NameAt>
    std::size_t Find(std::string_view name, const NameAt& nameAt) const {
        if (count == 0) {
            return None;
        }
        const std::uint32_t hash = Hash(name);
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const Slot& s = slots[slot];
            if (s.position == 0) {
                return None;
            }
            if (s.hash == hash && std::string_view(nameAt(s.position - 1)) == name) {
                return s.position - 1;
            }
        }
    }

    // Adds the name found at `position` (not present yet).
    void Add(std::string_view name, std::size_t position) {
        if ((count + 1) * 2 > slots.size()) {
            Grow();
        }
        Place(Slot{Hash(name), static_cast<std::uint32_t>(position + 1)});
        ++count;
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t position = 0;  // position + 1; 0 is an empty slot
    };

    static std::uint32_t Hash(std::string_view name) {
        const std::size_t h = std::hash<std::string_view>{}(name);
        return static_cast<std::uint32_t>(h ^ (h >> 32));
    }

    void Place(Slot entry) {
        for (std::size_t slot = entry.hash & mask;; slot = (slot + 1) & mask) {
            if (slots[slot].position == 0) {
                slots[slot] = entry;
                return;
            }
        }
    }

    void Grow() {
        std::vector<Slot> old = std::move(slots);
        slots.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        mask = slots.size() - 1;
        for (const Slot& entry : old) {
            if (entry.position != 0) {
                Place(entry);
            }
        }
    }

    std::vector<Slot> slots;
    std::size_t mask = 0;
    std::size_t count = 0;
};

}  // namespace OstrelSDK
