/*
 * Registers six Material fields under the same names that its JSON form uses; m_name is left out
 * because glTF loading fills it.
 */
#include "engine/assets/Material.h"

#include "engine/core/Reflect.h"

NODRETH_ASSET(Engine::Material) {
    type.Field("m_color", &Engine::Material::m_color);
    type.Field("m_texture", &Engine::Material::m_texture);
    type.Field("m_unlit", &Engine::Material::m_unlit);
    type.Field("m_emission", &Engine::Material::m_emission);
    type.Field("m_normalMap", &Engine::Material::m_normalMap);
    type.Field("m_tiling", &Engine::Material::m_tiling);
}
