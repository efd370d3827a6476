// Every number a designer sets in a scene or data file says which values it
// takes: a range the loader holds it to, or explicitly any value. A number
// nobody bounded is how a fade of 0 seconds came to divide by zero.
#include "engine/core/TypeRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

bool IsOurs(const Engine::TypeInfo& type) {
    const std::string_view file = type.registeredIn;
    return file.find("/tests/") == std::string_view::npos &&
           (file.find("/engine/") != std::string_view::npos || file.find("/game/") != std::string_view::npos);
}

TEST(FieldRanges, EveryNumberFieldOfTheGameAndEngineDeclaresItsValues) {
    std::string unbounded;
    int numbers = 0;
    for (const Engine::TypeInfo* type : Engine::TypeRegistry::Instance().All()) {
        if (!IsOurs(*type)) continue;
        for (const Engine::FieldInfo& field : type->fields) {
            if (!Engine::IsNumberField(*field.type)) continue;
            ++numbers;
            if (!field.valuesDeclared) unbounded += "\n  " + type->name + "." + field.name;
        }
    }
    EXPECT_GT(numbers, 36) << "the registry of the game and engine is linked in";
    EXPECT_TRUE(unbounded.empty()) << "number fields with neither a range nor AnyValue():" << unbounded;
}

} // namespace
