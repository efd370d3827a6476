/*
 * Reveals a localised text in a text box one 16-bit unit at a time. Writte converts the UTF-8 text
 * once into m_tempString and starts a routine, which turns a growing prefix back into UTF-8 at
 * each step. All running routines share that string, so starting another text changes what an
 * earlier routine shows too. Each routine raises m_onEndWrite after it has set the full text.
 */
#include "game/interaction/Typewritter.h"

#include "engine/core/Reflect.h"
#include "engine/core/TypeRules.h"

namespace Systems::Typewritter {

namespace {
// Lengths and prefixes count 16-bit units, as the letters of our texts do;
// the box itself holds UTF-8.
std::u16string ToUnits(const std::string& utf8) {
    std::u16string out;
    // Enough in one go: no UTF-8 sequence yields more units than it has bytes.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t code = c;
        size_t extra = 0;
        // The lead byte gives the count of bytes that follow and the top bits of the code. C3 A9
        // gives 3 and one extra byte, then 3 << 6 | 0x29 = 0xE9.
        if (c >= 0xF0) { code = c & 0x07u; extra = 3; }
        else if (c >= 0xE0) { code = c & 0x0Fu; extra = 2; }
        else if (c >= 0xC0) { code = c & 0x1Fu; extra = 1; }
        // The bound on i + k keeps a sequence cut off at the end of the string from reading past
        // it.
        for (size_t k = 1; k <= extra && i + k < utf8.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        i += extra + 1;
        // Codes beyond 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which
        // splits into 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

// A prefix that ends between the halves of a pair leaves the lone first half out.
std::string ToUtf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t code = units[i];
        if (code >= 0xD800 && code < 0xDC00) {
            if (i + 1 >= units.size()) break;
            // Joins the pair again and steps over its second half: 0xD83D and 0xDE00 give 0x10000
            // + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}
} // namespace

void Typewritter::OnFirstFrame() { Writte(m_languageText); }

void Typewritter::Writte(Engine::Ref<Scripts::Language::LanguageText> _languageText) {
    // Dereferenced at once, so the caller must pass a valid text.
    m_tempString = ToUnits(_languageText->GetLanguageText());
    StartRoutine(WritteRoutine());
}

Engine::Routine Typewritter::WritteRoutine() {
    // The first step shows an empty box. "abc" goes through "", "a" and "ab" with a wait after
    // each, then "abc" and the end event: three waits, 0.06 s at the default pace.
    for (size_t i = 0;; ++i) {
        // The size is read again at each step because Writte may have put a shorter text in
        // m_tempString during the wait. It also keeps i within range for substr below.
        if (i >= m_tempString.size()) {
            m_textBox->SetText(ToUtf8(m_tempString));
            m_onEndWrite.Invoke();
            co_return;
        }
        m_textBox->SetText(ToUtf8(std::u16string_view(m_tempString).substr(0, i)));
        co_await Engine::WaitSeconds(m_timeBetweenCharacters);
    }
}

} // namespace Systems::Typewritter

NODRETH_COMPONENT(Systems::Typewritter::Typewritter) {
    using T = Systems::Typewritter::Typewritter;
    type.Field("m_textBox", &T::m_textBox);
    type.Field("m_languageText", &T::m_languageText);
    type.Field("m_timeBetweenCharacters", &T::m_timeBetweenCharacters).Seconds().Between(0, 60);
    type.Field("m_onEndWrite", &T::m_onEndWrite);
    type.Method("Writte", &T::Writte);
    type.Required("m_textBox");
    // OnFirstFrame writes this text without testing it.
    type.Required("m_languageText");
}
