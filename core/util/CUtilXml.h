#pragma once
// XML texts that exchange descriptions carry: the entities of a value read back into their
// characters.

#include <string>
#include <string_view>

namespace CUtil {

// The five named entities and numeric ones ("&#233;", "&#xE9;", up to U+10FFFF) become their
// characters, as UTF-8; anything that is no such entity (an unknown name, an "&" without its
// ";") stays as written.
std::string UnescapeXml(std::string_view text);

} // namespace CUtil
