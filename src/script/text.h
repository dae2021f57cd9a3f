// Texts between the interpreter and the world outside. The interpreter holds the character 0 as
// the two bytes C0 80, so that its strings can end at a zero byte, and a character beyond U+FFFF
// that a script writes as two escapes (a surrogate pair, as JSON gives it) as two three-byte
// halves. Files, sockets, databases and the programs that read them keep standard UTF-8, in
// which neither form is valid.
#pragma once

#include <string>
#include <string_view>

namespace script {

// A text of the interpreter as UTF-8: zeros as zero bytes, each pair as one four-byte character
// and a lone half as U+FFFD, as a JavaScript encoder writes them. Other bytes pass as they are,
// so that bytes read from outside go back unchanged.
std::string outside_text(std::string_view held);

// Bytes from outside as the interpreter holds them: every byte, zeros included.
std::string held_text(std::string_view outside);

} // namespace script
