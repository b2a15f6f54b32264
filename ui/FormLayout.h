#pragma once

// The main window's layout at 96 dpi in client pixels, the same in both editions; each edition
// places its own controls by it (the Windows one scales it to the screen's density).
struct TLayoutBox {
    int left, top, width, height;
};

struct TLayoutCorner {
    int x, y;
};

struct TFormLayout {
    int clientWidth, clientHeight;
    TLayoutCorner frame;  // the frame's outer top-left corner on the screen
    // The lists' and buttons' outer rectangles.
    TLayoutBox portBox, readButton, writeButton, rateBox, channelBox;
    // The captions' and the status label's top-left corners; each is as large as its text.
    TLayoutCorner portCaption, rateCaption, channelCaption, status;
};

inline constexpr TFormLayout kFormLayout{
    .clientWidth = 338,
    .clientHeight = 219,
    .frame = {482, 265},
    .portBox = {152, 72, 145, 21},
    .readButton = {88, 176, 75, 25},
    .writeButton = {176, 176, 75, 25},
    .rateBox = {152, 104, 145, 21},
    .channelBox = {152, 136, 145, 21},
    .portCaption = {40, 80},
    .rateCaption = {40, 112},
    .channelCaption = {40, 144},
    .status = {40, 16},
};
