// The one way an address is shown to a person: a password written into an address
// ("http://user:secret@host/") is replaced by "***", the user name kept, wherever the address
// stands in a text. The request itself still carries the password; only what is printed, written
// to a summary or shown in a dialog loses it.
#ifndef KESTROVA_BASE_HIDDEN_PASSWORD_H_
#define KESTROVA_BASE_HIDDEN_PASSWORD_H_

#include <string>
#include <string_view>

namespace kestrova {

// text with the password of every address in it ("scheme://user:password@host") replaced by
// "***". An address's credentials end at its last '@' before the first '/', '?', '#', quote,
// angle bracket or line break after "://", as a request reads them; a text without such an
// address comes back unchanged.
std::string HidePasswords(std::string_view text);

}  // namespace kestrova

#endif  // KESTROVA_BASE_HIDDEN_PASSWORD_H_
