#pragma once

#include <span>

#include "base/io/GStringFileManager.h"

// The English texts of the graphics model's message codes, in two tables:
// the content lexer's one text and the rest of the model's. Both are
// registered for "enUS" in the Windows ANSI encoding by the engine's start
// and stay registered for the life of the process.

// The lexer's table (1100100).
void GORegisterLexerMessages();
// The matching stop step; it removes nothing.
void GOUnregisterLexerMessages();
// The model's table (1110000 to 1122500).
void GORegisterMessages();

// The rows of the two tables, for whoever lists or translates them.
std::span<const GStringFileManager::StringRow> GOLexerMessageRows();
std::span<const GStringFileManager::StringRow> GOMessageRows();
