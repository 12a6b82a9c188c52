#pragma once
// The card sections of the TQ27 operator set-up file (the configuration
// file TQ26PCFG.CFG and the operator's *.TQ26P files): "BITSYNC_" + card and
// "IRIG_" + card for every card in use. The file as a whole (backup,
// "CommonArea", Save, Save As, Recall) and the window-position file are
// those the operator programs share.
#include "AnsiString.h"

class progtq27class;

constexpr const char* Tq26PConfigFileName = "TQ26PCFG.CFG";
constexpr const char* Tq26PPositionFileName = "Tq27Last.pos";
constexpr const char* Tq26PSetupExtension = "TQ26P";

void ReadTq26PCardSections(const AnsiString& path, progtq27class& binding);
// The sections written are emptied first, so that no key of an older layout
// stays behind; sections of other cards are left alone. False when a write
// failed.
bool WriteTq26PCardSections(const AnsiString& path, progtq27class& binding);
