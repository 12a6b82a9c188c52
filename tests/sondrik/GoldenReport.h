#pragma once
// Golden report texts: tests/sondrik/golden/<name>.txt, byte for byte with
// CR LF line ends (and the bare LF the card library ends its failure texts
// with).
#include <string>

#include "GoldenText.h"

std::string GoldenPath(const std::string& name);
std::string ReadGolden(const std::string& name);
// With SONDRIK_WRITE_GOLDEN=1 in the environment the (masked) text is
// written as the new golden text instead (then to be read over by eye).
void ExpectGolden(const std::string& name, const std::string& report);
