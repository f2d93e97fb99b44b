#pragma once
#include "clients/print_runs.h"

namespace meridock {

struct MainState;

// A label run: one address label per client, one, two or three across as
// PRINTER and LABELS of the configuration say, six printer lines a row. Any
// key halts it with a question; ESC there ends the run, the labels placed in
// the current row still printed.
void printLabels(MainState& state, RunFor who);

// The label geometry: the width of a label column and the labels across.
struct LabelGeometry {
    int width;
    int across;
    friend constexpr bool operator==(LabelGeometry, LabelGeometry) = default;
};
// From the first characters of the PRINTER and LABELS values: "L" or "l" is
// a laser printer, anything else dot matrix; LABELS other than 1 to 3 gives
// one across (36) on dot matrix and three across (28) on a laser printer.
LabelGeometry labelGeometry(char printer, char labels);

}  // namespace meridock
