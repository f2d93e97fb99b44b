#pragma once

namespace meridock {

class Programs;

// Registers the letter editor module "QEWP" and its help screen "QEHELP".
void registerEditor(Programs& programs);

}  // namespace meridock
