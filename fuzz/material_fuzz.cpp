// Material files, with the textures they name loaded from the asset folder.
#include "FuzzSupport.h"
#include "platform/render/Material.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto m = cb::Material::parse(cbfuzz::engine().assets(), cbfuzz::text(data, size), &error);
    if (m) {
        m->color();
        m->color("_EmissionColor");
        m->texture("_MainTex");
    }
    return 0;
}
