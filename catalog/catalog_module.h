#pragma once

namespace meridock {

class Programs;

// Registers the letter catalog module "RN".
void registerCatalog(Programs& programs);

}  // namespace meridock
