// The UI language from the user's Windows locale.
#pragma once

namespace winlang {

bool win_lang_set();

}  // namespace winlang
