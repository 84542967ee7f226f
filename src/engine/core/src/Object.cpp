#include "engine/core/Object.h"

#include <atomic>

namespace Engine {
namespace {
std::atomic<std::int64_t> nextInstanceId{1};
}

Object::Object() : lifeToken_(std::make_shared<char>(0)), instanceId_(nextInstanceId++) {}

Object::~Object() = default;

}  // namespace Engine
