#pragma once
// Draws the screen as the phone would show it: the key window's view tree (backgrounds,
// layer borders and corner radii, clipping, alpha, transforms, labels, buttons, fields,
// images, tables, bars, alerts, web pages), the status bar, and the keyboard with its
// accessory bar while a field is being edited. Views are asked what they are; each class
// that shows something of its own (rather than through subviews) is drawn here.

#include <memory>
#include <string>

#include "platform/draw/GraphicsContext.h"
#include "platform/draw/Image.h"

namespace platform {

class View;

class ScreenRenderer {
public:
    // The key window at the screen's size and scale (640 x 1136 pixels for a 320 x 568
    // screen at scale 2), or none when there is no key window.
    static std::shared_ptr<Image> renderKeyWindow();
    static bool writeKeyWindowPng(const std::string& path);
    // Whether renderKeyWindow leaves out large pictures not decoded yet and starts their
    // decode off the main loop, as a phone's screen would, instead of decoding them in the
    // drawing (off by default; the program turns it on and draws again when they land).
    static void setDefersLargeDecodes(bool on);

    // One view and its subtree, with its bounds' top-left at the image's origin.
    static std::shared_ptr<Image> renderView(View& view, double scale = 0);

    // Draws a view and its subtree with its bounds' top-left at the context's current origin.
    static void drawView(GraphicsContext& ctx, View& view);

    // Lets GraphicsContext::renderLayer draw a view's layer with its view (the image effects
    // render views' layers). Called by the functions above; idempotent.
    static void install();

    // Text of the status bar clock (tests fix it).
    static void setStatusBarTime(std::string text);
};

}  // namespace platform
