#pragma once

#include <any>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Zelk/Save/SerializableDateTime.h"

/// The player's progress as the saved game holds it: a header (the save's version, when it was
/// saved, the random generator's seed) and each registered save member's record (GameParts), in
/// the save's order. The text is compact JSON written by the framework's reflection JSON
/// serializer, the header first:
///
///   {"version":2,"savedAt":{...},"randomSeed":N,"board":{...},"resources":[...],...}
///
/// Types and resources are kept by their content names, so a save reads the same whatever order
/// the catalogue loads in.
struct PlayerProgress {
    /// The layout of this record; a save of a later layout is not read. Version 2 added the
    /// player's level ("level"); a save of version 1 restores with the level its XP gives.
    static constexpr std::int32_t CurrentVersion = 2;

    std::int32_t Version = CurrentVersion;
    /// When it was saved, in universal time, to whole seconds: time away is counted from here.
    Zelk::Save::SerializableDateTime SavedAt;
    /// The shared random generator restarts from this seed: the generator is reseeded with it
    /// when the save is taken, so the restored game draws what the saved one would have.
    std::uint32_t RandomSeed = 0;
    /// Each save member's record by its key, in the save's order.
    std::vector<std::pair<std::string, std::any>> Parts;

    /// The member's record, or null when the progress has none.
    const std::any* Find(const std::string& key) const;
    /// Sets the member's record, at the end when it is new.
    void Set(const std::string& key, std::any record);

    /// The member's record as its part keeps it; asking for a member the progress lacks, or for
    /// another type, is a programmer's error.
    template <class Record>
    const Record& Get(const std::string& key) const {
        const std::any* found = Find(key);
        const Record* record = found ? std::any_cast<Record>(found) : nullptr;
        if (!record) {
            throw std::logic_error("the progress holds no record of that type under '" + key + "'");
        }
        return *record;
    }
    template <class Record>
    Record& Get(const std::string& key) {
        return const_cast<Record&>(std::as_const(*this).Get<Record>(key));
    }

    /// The members a save of this version must have: the header's and every registered member
    /// the version had.
    static std::vector<std::string> RequiredMembers(std::int32_t version = CurrentVersion);

    /// The compact JSON text. Throws Zelk::Serialization::SerializationError when a value cannot be
    /// written (a number that is not finite, a member no part keeps).
    std::string ToText() const;
    /// Reads a save's JSON object: the header and every registered member it holds, in the save's
    /// order. Throws Zelk::Serialization::SerializationError with the serializer's messages for a
    /// value of the wrong kind or an unknown member.
    static PlayerProgress FromJson(const nlohmann::json& root);
};
