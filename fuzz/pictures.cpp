// Arbitrary bytes as a picture from the server: a picture or none, never a crash or an
// allocation the header merely claims.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/draw/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    for (double scale : {1.0, 2.0}) {
        auto image = platform::Image::fromPng(bytes, scale);
        if (!image) continue;
        (void)image->pixel(image->pixelWidth() - 1, image->pixelHeight() - 1);
        if (image->pixelWidth() * image->pixelHeight() <= 256 * 256) (void)image->toPng();
    }
    return 0;
}
