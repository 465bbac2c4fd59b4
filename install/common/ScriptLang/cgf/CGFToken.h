// The token numbers of the CGF language, shared by the scanner, the parser and the symbol table.
//
// A symbol's kind (TokenValue) is its token number, so the scanner returns a word's kind as its
// token. Single-character tokens are returned as their character code (0 to 255); 0 is the end of
// the input. kTokenIfx and kTokenNeg are never returned: they only name precedence levels of the
// grammar.
#pragma once

enum CGFToken : int {
    kTokenEnd = 0,
    kTokenNumber = 258,
    kTokenIdentifier = 259,
    kTokenFnct = 260,
    kTokenVar = 261,
    kTokenNumVar = 262,
    kTokenStrVar = 263,
    kTokenStringLiteral = 264,
    kTokenIf = 265,
    kTokenWhile = 266,
    kTokenReturn = 267,
    kTokenRef = 268,
    kTokenIfx = 269,
    kTokenElse = 270,
    kTokenOrOp = 271,
    kTokenAndOp = 272,
    kTokenLe = 273,
    kTokenGe = 274,
    kTokenEq = 275,
    kTokenNe = 276,
    kTokenCsEq = 277,
    kTokenCsNe = 278,
    kTokenNeg = 279,
};
