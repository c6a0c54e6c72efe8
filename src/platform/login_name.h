#pragma once
// The name the user logged in with, in Windows-1252: the user part of the account name, which
// the viewer offers as the player name until the user picks one.
#include <string>

namespace qorvex {

// The account of the process's user (the password database), else $LOGNAME or $USER; empty
// when none is known.
std::string LoginUserName();

}  // namespace qorvex
