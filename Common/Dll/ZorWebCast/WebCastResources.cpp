#include "Common/Dll/ZorWebCast/WebCastResources.h"

const SWebCastResource* FindWebCastResource(const std::string& type, int id) {
    for (size_t i = 0; i < kWebCastResourceCount; ++i)
        if (kWebCastResources[i].id == id && type == kWebCastResources[i].type) return &kWebCastResources[i];
    return nullptr;
}
