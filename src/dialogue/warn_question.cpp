#include "dialogue/warn_question.h"

#include "dialogue/caller_key.h"
#include "dialogue/serial_io.h"
#include "records/caller_info.h"

#include <string>

namespace {

// In the colours of the password prompts: the answer shows in the colour
// of the caller's typing.
struct QuestionTexts
{
        const char* before_days;
        const char* after_one_day;
        const char* after_days;
        const char* yes;
        const char* no; // the dialogue ends here: the colours are put back
};

constexpr QuestionTexts ansi_question = {
    "\x1b[1;37mYour Password Expires In ",
    " Day. Change It Now? (Y/N)\x1b[1;36m",
    " Days. Change It Now? (Y/N)\x1b[1;36m",
    "Y\n",
    "N\n\x1b[0m",
};

constexpr QuestionTexts plain_question = {
    "Your Password Expires In ",
    " Day. Change It Now? (Y/N)",
    " Days. Change It Now? (Y/N)",
    "Y\n",
    "N\n",
};

} // namespace

bool wants_change_now(const DialogueLine& line, const CallerInfo& caller,
                      std::int32_t days_left)
{
        // A line that does not work could carry no answer.
        if (line_gone(line))
                return false;
        const QuestionTexts& texts =
            caller.ansi == 1 ? ansi_question : plain_question;
        show_text(line, texts.before_days + std::to_string(days_left) +
                            (days_left == 1 ? texts.after_one_day
                                            : texts.after_days));
        IdleTime idle;
        CallerKey answer = next_caller_key(line, idle, LineEscape::as_key);
        // The warning before the idle limit is no answer; the limit is.
        while (!answer.gone && answer.key == caller_idle_warning)
                answer = next_caller_key(line, idle, LineEscape::as_key);
        const bool yes =
            !answer.gone && (answer.key == 'Y' || answer.key == 'y');
        show_text(line, yes ? texts.yes : texts.no);
        if (!yes)
                flush_line(line);
        return yes;
}
