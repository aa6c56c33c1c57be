// What the new-password dialogue says to the caller, in the ANSI colour set
// and the plain one. The texts are the system's own, spelling included.
#pragma once

#include "policy/password_checks.h"

struct PasswordTexts
{
        const char* first_prompt;
        const char* too_short;
        // The reuse text is split around its date (month-day-year).
        const char* reuse_before_date;
        const char* reuse_after_date;   // password_1 and password_2
        const char* reuse_after_date_3; // password_3
        const char* second_prompt;
        // The mismatch text has two blanks after the '!' on the local
        // screen and one on the caller's line.
        const char* mismatch_screen;
        const char* mismatch_line;
        // Once USER.CTL and the history hold the new password.
        const char* saved;
        // When the change failed and could not be wholly taken back: the
        // old password stands, and the caller is asked again next call.
        const char* not_saved;
        // Why a typed password fails the sysop's policy, in the order of
        // PasswordFault; never the password itself.
        const char* faults[password_fault_count];
};

// One text a line, the reasons as a list of their own.
// clang-format off
inline constexpr PasswordTexts ansi_texts = {
    "\x1b[1;37mEnter New Password:(4 - 20 Characters) :\x1b[1;36m",
    "\x1b[1;31mPassword is too short!  Must be \x1b[37m4 - 20\x1b[31m "
    "characters.\n",
    "\n\x1b[1;31mI'm Sorry You Used This Password On \x1b[37m",
    "\x1b[31m, Please Select A Different One.\n\n",
    "\x1b[31m, Please Select A Different One.\n\n",
    "\x1b[1;37mAgain For Password Verification Please :\x1b[1;36m",
    "\x1b[1;31mPasswords Don't Match!  Please Try Again.\n",
    "\x1b[1;31mPasswords Don't Match! Please Try Again.\n",
    "\x1b[1;37m\nYour New Password Has Been Saved.\n\x1b[0m",
    "\x1b[1;31m\nYour New Password Could Not Be Saved, Your Old Password "
    "Stays In Effect.\n\x1b[0m",
    {"\x1b[1;31mThat Password Has A Character The Log-On Cannot Take.\n",
     "\x1b[1;31mThat Password Holds Your Name.\n",
     "\x1b[1;31mThat Password Is On The Sysop's List.\n",
     "\x1b[1;31mThat Is Too Close To A Password You Used Before.\n",
     "\x1b[1;31mThat Password Is Too Easy To Guess.\n"},
};

inline constexpr PasswordTexts plain_texts = {
    "Enter New Password:(4 - 20 Characters) :",
    "Password is too short!  Must be 4 - 20 characters.\n",
    "\nI'm Sorry You Used This Password On ",
    ", Please Select A Different One.\n\n",
    ", Pleae Select A Different One.\n\n",
    "Again For Password Verification Please :",
    "Passwords Don't Match!  Please Try Again.\n",
    "Passwords Don't Match! Please Try Again.\n",
    "\nYour New Password Has Been Saved.\n",
    "\nYour New Password Could Not Be Saved, Your Old Password Stays In "
    "Effect.\n",
    {"That Password Has A Character The Log-On Cannot Take.\n",
     "That Password Holds Your Name.\n",
     "That Password Is On The Sysop's List.\n",
     "That Is Too Close To A Password You Used Before.\n",
     "That Password Is Too Easy To Guess.\n"},
};
// clang-format on
