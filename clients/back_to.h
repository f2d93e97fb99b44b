#pragma once

namespace meridock {

// Where a feature reached from the browse list hands control back to.
enum class BackTo { BrowseList, MainMenu };

}  // namespace meridock
