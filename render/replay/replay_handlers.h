// The replay's handlers, one per opcode of the recorded command stream: each reads its
// command's operands, converts them and calls the engine adapter of the operation the command
// stands for, giving back every counted block it took. A handler answers 0, or -1 when a read
// failed (the reader's end state says why), an operand is invalid, a block cannot be had or the
// engine failed where its result counts. Where it does not count, a failure is noted in the
// context and the replay goes on.
#pragma once

#include "platform/win32/types.h"

struct CmdReader;
struct DeviceChannel;

struct ReplayContext {
    DeviceChannel* channel;
    CmdReader* reader;
    int engine_failed;       // an engine call whose result does not stop the replay failed
};

using ReplayHandler = int (*)(ReplayContext* context);

// Group A: clip, lines, colours and patterns.
int rp_RectangleClip(ReplayContext* c);       // "AB"
int rp_ClipPath(ReplayContext* c);            // "AC"
int rp_LineWidth(ReplayContext* c);           // "AD"
int rp_LineCap(ReplayContext* c);             // "AE"
int rp_LineJoin(ReplayContext* c);            // "AF"
int rp_MiterLimit(ReplayContext* c);          // "AG"
int rp_AdjustStroke(ReplayContext* c);        // "AI"
int rp_FillMode(ReplayContext* c);            // "AJ"
int rp_DrawMode(ReplayContext* c);            // "AK"
int rp_RopMode(ReplayContext* c);             // "AL"
int rp_SolidColor(ReplayContext* c);          // "AM"
int rp_HatchPattern(ReplayContext* c);        // "AN"
int rp_MaskPattern(ReplayContext* c);         // "AO"
int rp_RasterPattern(ReplayContext* c);       // "AP"
int rp_RejectedBC(ReplayContext* c);          // "AQ"
int rp_InitClip(ReplayContext* c);            // "AR"
int rp_Axis(ReplayContext* c);                // "Aa"
int rp_LineTypeF(ReplayContext* c);           // "Ah"
int rp_LineType(ReplayContext* c);            // "AH"
int rp_RectangleClipF(ReplayContext* c);      // "Ab"
int rp_LineWidthF(ReplayContext* c);          // "Ad"
int rp_MiterLimitF(ReplayContext* c);         // "Ag"
int rp_HatchPatternF(ReplayContext* c);       // "An"
int rp_MaskPatternF(ReplayContext* c);        // "Ao"

// Group B: paths.
int rp_InitPath(ReplayContext* c);            // "BA"
int rp_ClosePath(ReplayContext* c);           // "BC"
int rp_DrawPath(ReplayContext* c);            // "BD"
int rp_MovePointF(ReplayContext* c);          // "Bb"
int rp_LinePathF(ReplayContext* c);           // "Bp"
int rp_RectanglePathF(ReplayContext* c);      // "Bv"
int rp_MovePoint(ReplayContext* c);           // "BB"
int rp_RejectedB0(ReplayContext* c);          // "B0"
int rp_LinePath(ReplayContext* c);            // "BP"
int rp_RectanglePath(ReplayContext* c);       // "BV"
int rp_EllipseArcPath(ReplayContext* c);      // "Br"
int rp_EllipseChordPath(ReplayContext* c);    // "Bs"
int rp_EllipsePiePath(ReplayContext* c);      // "Bo"
int rp_BezierPath(ReplayContext* c);          // "Bu"
int rp_RoundRectanglePath(ReplayContext* c);  // "Bw"

// Group C: shapes and images.
int rp_RunList(ReplayContext* c);             // "C,"
int rp_PolyLine(ReplayContext* c);            // "CA"
int rp_Rectangle(ReplayContext* c);           // "CG"
int rp_ImageMask(ReplayContext* c);           // "Cp"
int rp_Image(ReplayContext* c);               // "Cq"
int rp_RejectedLR(ReplayContext* c);          // "C!"
int rp_CircleArc(ReplayContext* c);           // "Cb"
int rp_EllipseArc(ReplayContext* c);          // "Cc"
int rp_EllipseChord(ReplayContext* c);        // "Cd"
int rp_CirclePie(ReplayContext* c);           // "Ce"
int rp_Bezier(ReplayContext* c);              // "Cf"
int rp_RectangleF(ReplayContext* c);          // "Cg"
int rp_RoundRectangle(ReplayContext* c);      // "Ch"
int rp_EllipsePie(ReplayContext* c);          // "Cj"
int rp_PolyLineF(ReplayContext* c);           // "Ca"

// Group D: text and the commands read and dropped.
int rp_DroppedDI(ReplayContext* c);           // "DI"
int rp_DroppedDA(ReplayContext* c);           // "DA"
int rp_RejectedEF(ReplayContext* c);          // "Db"
int rp_BackgroundDC(ReplayContext* c);        // "DC"
int rp_RejectedHL(ReplayContext* c);          // "DL"
int rp_RejectedHS(ReplayContext* c);          // "DM"
int rp_DroppedDD(ReplayContext* c);           // "DD"
int rp_SkippedDH(ReplayContext* c);           // "DH"
int rp_DataFont(ReplayContext* c);            // "DE"
int rp_RejectedFE(ReplayContext* c);          // "DF"

// Group E: job and pages.
int rp_StartJob(ReplayContext* c);            // "EA"
int rp_EndJob(ReplayContext* c);              // "EB"
int rp_EndPage(ReplayContext* c);             // "ED"
int rp_StartPage(ReplayContext* c);           // "Ec"

// Group F: page show and modes.
int rp_ShowPage(ReplayContext* c);            // "FB"
int rp_GraphicsMode(ReplayContext* c);        // "FF"
int rp_RejectedPR(ReplayContext* c);          // "Fa"
int rp_PatternResolution(ReplayContext* c);   // "FA"
