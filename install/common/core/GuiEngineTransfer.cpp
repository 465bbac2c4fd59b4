/*
 * Defines the one shared progress sink pointer, null until set.
 */
#include "core/GuiEngineTransfer.h"

GuiEngineTransfer* GuiTransfer = nullptr;
