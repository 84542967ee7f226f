#include "engine/content/Asset.h"

namespace Engine {
namespace {

// One count for every asset, so a revision never comes back for the same object.
std::uint64_t lastRevision = 0;

}  // namespace

void Asset::NoteReloaded() { revision = ++lastRevision; }

}  // namespace Engine
