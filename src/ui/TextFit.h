#pragma once
// Labels that hold a page's answer (station names, a header, a timetable) are as tall as their
// whole text is drawn, and what stands below them moves down with them.

namespace platform {
class Label;
class View;
}  // namespace platform

namespace qy {

// Lets `label` take any number of lines and makes it as tall as its whole text is drawn at its
// width, never shorter than `least`. Answers how much taller (or shorter) it became.
double fitLabelToText(platform::Label& label, double least);

// Moves the subviews of `holder` that start at or below `y` down by `by`; `shrinking`, when it
// is one of them, keeps its foot where it was instead (it gives up the room).
void moveViewsBelow(platform::View& holder, double y, double by, const platform::View* shrinking = nullptr);

}  // namespace qy
