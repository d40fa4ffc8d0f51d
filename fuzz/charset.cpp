// Arbitrary reply bytes decoded by the charset a reply names, and arbitrary content types.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/net/Charset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte chooses the charset and the rest is the text, so at least one byte is needed.
    if (size == 0) return 0;
    static const char* const kCharsets[] = {"utf-8", "UTF8", "gbk", "GB2312", "gb18030", "big5", "iso-8859-1",
                                            "utf-16", "utf-16le", "shift_jis", "", "no-such-charset", "utf-32"};
    // The remainder keeps the index inside the table: with 13 names, byte 14 picks entry 1,
    // "UTF8".
    const char* charset = kCharsets[data[0] % std::size(kCharsets)];
    const platform::Bytes bytes(data + 1, data + size);
    (void)platform::decodeText(bytes, charset);
    // The same bytes now serve as a content type, and whatever charset is read from it decodes
    // them again.
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string named = platform::charsetFromContentType(text);
    (void)platform::decodeText(bytes, named);
    return 0;
}
