#!/usr/bin/env python3
"""Writes the tool buttons' pictures as SVG files (data/Icons/<Button>.svg).

Each picture is a few strokes on a 24 x 24 grid, described compactly below:
tokens separated by ";", each a letter and numbers.
  K c        colour: k black, r red (what the command makes), b blue (what is
             picked), g grey (what stays), o orange
  W w        stroke width
  L x1 y1 x2 y2 ...      polyline through the points
  H x1 y1 x2 y2          dashed line
  G x1 y1 x2 y2          dash-dot (centre) line
  C cx cy r              circle
  A x1 y1 r x2 y2 f s    arc (SVG large-arc flag f, sweep flag s)
  E cx cy rx ry rot      ellipse
  R x y w h              rectangle
  F x y w h              filled rectangle
  D x y                  point (filled dot)
  O cx cy r              filled circle
  X x y                  cross mark
  V x1 y1 x2 y2          line with an arrow head at its end
  M x1 y1 x2 y2          dimension arrows both ends
  T x y size text        text (DejaVu Sans, bold)
  Z polygon x y ...      filled polygon
A name "<Button>@<n>" is the picture of the button's image index n (the
pictures of its states or options); ALIASES name buttons that show the
pictures of another (the twin bars of the machining tabs).
Run: tools/make_button_pictures.py  (writes data/Icons; fails on two equal pictures)
"""
import math
import os
import sys

COLOURS = {"k": "#202020", "r": "#d01818", "b": "#1060d0", "g": "#909090", "o": "#e08000", "y": "#f0c000",
           "w": "#ffffff"}


def esc(t):
    return t.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def arrow_head(x1, y1, x2, y2, size=3.2):
    a = math.atan2(y2 - y1, x2 - x1)
    p1 = (x2 - size * math.cos(a - 0.45), y2 - size * math.sin(a - 0.45))
    p2 = (x2 - size * math.cos(a + 0.45), y2 - size * math.sin(a + 0.45))
    return f"{x2:.2f},{y2:.2f} {p1[0]:.2f},{p1[1]:.2f} {p2[0]:.2f},{p2[1]:.2f}"


def render(desc):
    colour, width = COLOURS["k"], 1.6
    out = []
    for tok in [t.strip() for t in desc.split(";") if t.strip()]:
        op, *args = tok.split(" ", 1)
        a = args[0].split() if args else []
        n = [float(v) for v in a] if op not in ("K", "T") else []
        st = f'stroke="{colour}" stroke-width="{width}" fill="none" stroke-linecap="round" stroke-linejoin="round"'
        if op == "K":
            colour = COLOURS[a[0]]
        elif op == "W":
            width = float(a[0])
        elif op == "L":
            pts = " ".join(f"{n[i]:g},{n[i + 1]:g}" for i in range(0, len(n), 2))
            out.append(f'<polyline points="{pts}" {st}/>')
        elif op in ("H", "G"):
            dash = "2.5,1.8" if op == "H" else "5,1.5,1,1.5"
            out.append(f'<line x1="{n[0]:g}" y1="{n[1]:g}" x2="{n[2]:g}" y2="{n[3]:g}" {st} stroke-dasharray="{dash}"/>')
        elif op == "C":
            out.append(f'<circle cx="{n[0]:g}" cy="{n[1]:g}" r="{n[2]:g}" {st}/>')
        elif op == "A":
            f, s = (int(n[5]), int(n[6])) if len(n) > 6 else (0, 1)
            out.append(f'<path d="M{n[0]:g},{n[1]:g} A{n[2]:g},{n[2]:g} 0 {f} {s} {n[3]:g},{n[4]:g}" {st}/>')
        elif op == "E":
            rot = n[4] if len(n) > 4 else 0
            out.append(f'<ellipse cx="{n[0]:g}" cy="{n[1]:g}" rx="{n[2]:g}" ry="{n[3]:g}" '
                       f'transform="rotate({rot:g} {n[0]:g} {n[1]:g})" {st}/>')
        elif op == "R":
            out.append(f'<rect x="{n[0]:g}" y="{n[1]:g}" width="{n[2]:g}" height="{n[3]:g}" {st}/>')
        elif op == "F":
            out.append(f'<rect x="{n[0]:g}" y="{n[1]:g}" width="{n[2]:g}" height="{n[3]:g}" fill="{colour}"/>')
        elif op == "D":
            out.append(f'<circle cx="{n[0]:g}" cy="{n[1]:g}" r="1.9" fill="{colour}"/>')
        elif op == "O":
            out.append(f'<circle cx="{n[0]:g}" cy="{n[1]:g}" r="{n[2]:g}" fill="{colour}"/>')
        elif op == "X":
            x, y = n
            out.append(f'<path d="M{x - 2.5:g},{y - 2.5:g} L{x + 2.5:g},{y + 2.5:g} M{x - 2.5:g},{y + 2.5:g} '
                       f'L{x + 2.5:g},{y - 2.5:g}" {st}/>')
        elif op == "V":
            out.append(f'<line x1="{n[0]:g}" y1="{n[1]:g}" x2="{n[2]:g}" y2="{n[3]:g}" {st}/>')
            out.append(f'<polygon points="{arrow_head(*n)}" fill="{colour}"/>')
        elif op == "M":
            out.append(f'<line x1="{n[0]:g}" y1="{n[1]:g}" x2="{n[2]:g}" y2="{n[3]:g}" {st}/>')
            out.append(f'<polygon points="{arrow_head(*n)}" fill="{colour}"/>')
            out.append(f'<polygon points="{arrow_head(n[2], n[3], n[0], n[1])}" fill="{colour}"/>')
        elif op == "T":
            x, y, size = a[0], a[1], a[2]
            text = " ".join(a[3:])
            out.append(f'<text x="{x}" y="{y}" font-family="DejaVu Sans" font-weight="bold" font-size="{size}" '
                       f'fill="{colour}">{esc(text)}</text>')
        elif op == "Z":
            pts = " ".join(f"{n[i]:g},{n[i + 1]:g}" for i in range(0, len(n), 2))
            out.append(f'<polygon points="{pts}" fill="{colour}"/>')
        else:
            raise SystemExit(f"unknown token {tok!r}")
    body = "\n  ".join(out)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">\n  {body}\n</svg>\n')


# Shared pieces.
PAGE = "K g;L 5 2 15 2 19 6 19 22 5 22 5 2;L 15 2 15 6 19 6"
BOX = "K k;R 4 6 16 12"
CONT = "K k;L 3 18 3 8 9 4 21 4 21 18 3 18"       # a closed contour
SURF = "K k;L 3 8 8 19 17 3"                        # surface-texture tick
DIMBASE = "K g;W 1;L 4 20 4 10;L 20 20 20 10"
MILL = "K g;W 1.2;R 3 15 18 6;K k;W 1.6;L 8 3 8 12;L 12 3 12 12;L 8 12 12 12"
WIRE = "K g;W 1.2;R 3 8 18 8;K b;W 1.6;L 12 2 12 22"

P = {
    # ---- file and view bar
    "FileNewButton": "K k;L 5 2 15 2 19 6 19 22 5 22 5 2;L 15 2 15 6 19 6;K r;L 9 14 15 14;L 12 11 12 17",
    "FileOpenButton": "K k;L 2 20 2 5 8 5 10 7 18 7 18 10;K o;L 2 20 6 10 22 10 18 20 2 20",
    "FileSaveButton": "K b;R 3 3 18 18;F 7 3 10 6;K k;R 7 13 10 8",
    "FileSaveAsButton": "K b;R 3 3 14 14;F 6 3 8 5;K r;L 14 21 21 14 19 12 12 19 12 21 14 21",
    "SpecButton": PAGE + ";K b;L 8 9 16 9;L 8 12 16 12;L 8 15 13 15;K r;T 13 21 8 i",
    "PrintButton": "K k;R 6 2 12 6;R 2 8 20 9;F 6 14 12 8;K w;F 7 15 10 6;K r;D 18 11",
    "EnvButton": "K k;C 12 12 4;L 12 2 12 5;L 12 19 12 22;L 2 12 5 12;L 19 12 22 12;L 5 5 7 7;L 17 17 19 19;L 5 19 7 17;L 17 7 19 5",
    "TextSlantButton": "K k;L 6 20 11 4 19 4;L 8 12 15 12;K r;H 4 20 20 20",
    "ArrowButton": "K k;V 3 20 20 5;K r;Z 20 5 13 7 17 11",
    "BoxZoomButton": "K b;H 2 2 14 2;H 14 2 14 12;H 14 12 2 12;H 2 12 2 2;K k;C 15 15 5;W 2.4;L 19 19 22 22",
    "AllZoomButton": "K k;C 11 11 6;W 2.4;L 15.5 15.5 21 21;W 1.4;K r;L 8 11 14 11;L 11 8 11 14;R 2 2 2 2",
    "ViewBackButton": "K k;C 14 11 5;W 2.2;L 17.5 14.5 21 18;W 1.6;K b;V 10 20 2 20",
    "ViewFowerdButton": "K k;C 10 11 5;W 2.2;L 13.5 14.5 17 18;W 1.6;K b;V 14 21 22 21",
    "UndoButton": "K b;W 2;A 6 10 7 18 16 1 1;Z 2 10 9 6 9 14",
    "RedoButton": "K b;W 2;A 18 10 7 6 16 1 0;Z 22 10 15 6 15 14",
    "ClipCutButton": "K k;C 7 18 3;C 17 18 3;L 9 15 17 3;L 15 15 7 3",
    "ClipCopyButton": "K k;R 3 3 11 13;K b;R 10 8 11 13",
    "ClipPasteButton": "K o;R 4 4 14 17;K k;F 8 2 6 4;K b;R 11 10 10 12",
    # ---- the editor tab's bar
    "EditFileNew": "K k;L 5 2 15 2 19 6 19 22 5 22 5 2;L 15 2 15 6 19 6;K g;L 8 10 13 10;L 8 13 16 13;K r;L 11 17 17 17;L 14 14 14 20",
    "EditFileOpen": "K k;L 2 20 2 5 8 5 10 7 18 7 18 10;K o;L 2 20 6 10 22 10 18 20 2 20;K g;L 9 15 16 15",
    "EditFileSave": "K b;R 3 3 18 18;F 7 3 10 6;K k;L 7 14 17 14;L 7 17 17 17",
    "EditFileSaveAs": "K b;R 3 3 14 14;F 6 3 8 5;K k;L 6 12 14 12;K r;L 14 21 21 14 19 12 12 19 12 21 14 21",
    "EditFind": "K g;L 3 5 14 5;L 3 9 10 9;K k;C 14 14 5;W 2.4;L 17.5 17.5 21 21",
    "EditFindNext": "K g;L 3 5 14 5;K k;C 12 14 5;W 2.4;L 15.5 17.5 19 21;W 1.6;K b;V 15 5 22 5",
    "EditReplace": "K k;T 2 12 10 ab;K r;T 12 22 10 cd;K b;V 8 15 12 19",
    "EditPrint": "K k;R 6 2 12 6;R 2 8 20 9;F 6 14 12 8;K w;F 7 15 10 6;K g;L 8 17 16 17;L 8 19 14 19",
    # ---- snaps and switches
    "SpoideButton": "K k;L 4 20 14 10;W 3;L 14 10 18 6;W 1.6;K b;C 19 5 2.5",
    "VertPointButton": "K k;L 2 20 22 20;K r;L 12 20 12 4;K k;R 12 16 4 4;K b;D 12 4",
    "CrossPointButton": "K k;L 3 3 21 21;L 3 21 21 3;K r;C 12 12 3.5",
    "SidePointButton": "K k;L 3 12 21 12;K r;D 3 12;D 21 12;K b;L 3 8 3 16;L 21 8 21 16",
    "PolePointButton": "K k;C 12 12 8;K r;D 12 12;X 12 4",
    "CenterPointButton": "K k;L 3 12 21 12;K r;D 12 12;L 12 8 12 16",
    "OnPointButton": "K k;A 3 18 14 21 18 0 1;K r;D 12 4",
    "AutoPointButton": "K k;L 3 20 21 4;K r;R 9 9 6 6;K b;D 12 12",
    "DimShowButton": DIMBASE + ";K r;M 4 14 20 14",
    "TextShowButton": "K k;T 3 19 16 A;K r;T 14 19 10 a",
    "NonWidthButton": "K k;W 4;L 3 7 21 7;W 1;K r;L 3 17 21 17",
    "CrossCursorButton": "K k;W 1.2;L 12 1 12 23;L 1 12 23 12;K r;R 9 9 6 6",
    "KbdShortCutButton": "K k;R 2 6 20 12;W 1.2;R 4 8 3 3;R 8 8 3 3;R 12 8 3 3;R 16 8 3 3;L 6 15 18 15",
    "FullScreenButton": "K k;R 3 5 18 14;K r;V 9 11 4 6;V 15 11 20 6;V 9 13 4 18;V 15 13 20 18",
    "GridSwitchButton": "K g;D 4 4;D 12 4;D 20 4;D 4 12;D 12 12;D 20 12;D 4 20;D 12 20;D 20 20",
    "GridButton": "K k;D 4 4;D 12 4;D 20 4;D 4 12;D 12 12;D 20 12;D 4 20;D 12 20;D 20 20;K r;M 4 8 12 8",
    "OriginButton": "K k;V 5 19 21 19;V 5 19 5 3;K r;C 5 19 2.5",
    "CommonDlgButton": "K o;L 2 20 2 5 8 5 10 7 18 7 18 10;L 2 20 6 10 22 10 18 20 2 20",
    "TitleMoveButton": PAGE + ";K r;R 10 15 8 6;V 12 13 12 8",
    "CalcDimScaleButton": DIMBASE + ";K b;M 4 14 20 14;K r;T 7 10 8 1:2",
    "PageUpdatingButton": PAGE + ";K r;V 12 18 12 9;L 9 12 12 9 15 12",
    "PageCopyButton": "K g;R 3 3 12 15;K k;R 9 7 12 15",
    "PageAddButton": PAGE + ";K r;L 8 14 16 14;L 12 10 12 18",
    "PageDelButton": PAGE + ";K r;L 8 10 16 18;L 16 10 8 18",
    "PageAllDispButton": "K k;R 2 2 9 9;R 13 2 9 9;R 2 13 9 9;R 13 13 9 9",
    "PageAllHideButton": "K g;R 2 2 9 9;R 13 2 9 9;R 2 13 9 9;R 13 13 9 9;K r;L 2 22 22 2",
    "LayerCopylButton": "K g;L 2 16 12 20 22 16 12 12 2 16;K k;L 2 9 12 13 22 9 12 5 2 9",
    "LayerAddButton": "K k;L 2 14 12 18 22 14 12 10 2 14;K r;L 12 2 12 8;L 9 5 15 5",
    "LayerDelButton": "K k;L 2 14 12 18 22 14 12 10 2 14;K r;L 9 2 15 8;L 15 2 9 8",
    "LayerAllDispButton": "K k;L 2 8 12 12 22 8 12 4 2 8;L 2 13 12 17 22 13;L 2 18 12 22 22 18",
    "LayerAllHideButton": "K g;L 2 8 12 12 22 8 12 4 2 8;L 2 13 12 17 22 13;L 2 18 12 22 22 18;K r;L 3 3 21 21",
    "MovieButton": "K k;R 2 5 20 14;K r;Z 9 8 9 16 16 12",
    # ---- line types, widths (their pictures are the line they set)
    "SolidButton": "K k;W 2;L 2 12 22 12",
    "DashButton": "K k;W 2;H 2 12 22 12",
    "DotButton": "K k;W 2;L 3 12 3.5 12;L 8 12 8.5 12;L 13 12 13.5 12;L 18 12 18.5 12",
    "DashDotButton": "K k;W 2;L 2 12 9 12;L 12 12 12.5 12;L 15 12 22 12",
    "DashDot2Button": "K k;W 2;L 2 12 8 12;L 10.5 12 11 12;L 13 12 13.5 12;L 16 12 22 12",
    "DashDot3Button": "K k;W 2;L 2 12 7 12;L 9 12 9.5 12;L 11.5 12 12 12;L 14 12 14.5 12;L 17 12 22 12",
    "TempLineButton": "K b;W 1.2;H 2 12 22 12;K r;D 2 12;D 22 12",
    "Dot1Button": "K k;W 1;L 2 12 22 12",
    "Dot2Button": "K k;W 2.5;L 2 12 22 12",
    "Dot3Button": "K k;W 4.5;L 2 12 22 12",
    # ---- points
    "PointButton": "K g;L 3 21 21 21;K r;X 12 11",
    "PointIncButton": "K g;W 1;L 4 18 12 10;K b;X 4 18;K r;X 16 6",
    "PointCrossButton": "K k;L 3 5 21 19;L 3 19 21 5;K r;X 12 12",
    "PointStatButton": "K k;X 6 6;X 18 6;X 6 18;K r;T 12 19 9 ?",
    "PointDivButton": "K k;L 2 12 22 12;K r;X 7 12;X 12 12;X 17 12",
    "PointShowButton": "K r;X 6 8;X 17 6;X 11 17;K k;W 1;R 2 2 20 20",
    "PointDelButton": "K g;X 12 12;K r;W 2;L 4 4 20 20",
    # ---- lines
    "LineButton": "K r;L 3 20 21 4;K b;D 3 20;D 21 4",
    "LineHVlButton": "K r;L 3 20 3 4 21 4;K b;D 3 20",
    "LineNextButton": "K r;L 2 20 8 6 15 16 22 4;K b;D 2 20;D 8 6;D 15 16;D 22 4",
    "LineBoxButton": "K r;R 3 6 18 12;K b;D 3 6;D 21 18",
    "LineBox2Button": "K r;R 3 6 18 12;K b;D 12 12;K g;W 1;H 12 12 21 18",
    "LineAnglButton": "K g;L 3 20 21 20;K r;L 3 20 19 6;K b;A 11 20 8 9.2 14 0 0",
    "LineAnglIncButton": "K g;L 3 20 21 20;K r;L 3 20 19 6;L 3 20 21 13;K b;D 3 20",
    "LineParaButton": "K k;L 3 16 21 6;K r;L 3 22 21 12;K b;M 9 13 11 17",
    "LineCrossButton": "K k;L 3 12 21 12;K r;L 12 3 12 21",
    "LineTouchButton": "K k;C 12 14 7;K r;L 2 7 22 7",
    "LineAnglCenterButton": "K k;L 3 20 21 20;L 3 20 21 4;K r;G 3 20 22 12",
    "CenterLineButton": "K k;L 2 6 22 6;L 2 18 22 18;K r;G 2 12 22 12",
    "ArcCenterLineButton": "K k;C 12 12 7;K r;G 12 2 12 22;G 2 12 22 12",
    "LineEditButton": "K g;L 3 20 12 11;K r;L 12 11 21 4;K b;R 10 9 4 4",
    "OpenSplineButton": "K r;P_;K b;D 3 18;D 10 6;D 15 16;D 21 6",
    "CloseSplineButton": "K r;P_CLOSED;K b;D 12 3;D 21 12;D 12 21;D 3 12",
    "SplineEditButton": "K r;P_;K b;R 8 4 4 4",
    "SplineToLineButton": "K g;P_;K r;L 3 18 10 6 15 16 21 6",
    # ---- circles
    "CircleButton": "K r;C 12 12 8;K b;D 12 12;L 12 12 20 12",
    "CircleTouchButton": "K k;L 2 20 22 20;L 2 3 10 20;K r;C 13 14 6",
    "Circle3LButton": "K k;L 2 21 22 21;L 3 2 3 22;L 22 3 10 22;K r;C 9 15 5",
    "Circle3PButton": "K r;C 12 12 8;K b;D 4 12;D 17.7 6.3;D 17.7 17.7",
    "Circle2PButton": "K r;C 12 12 8;K b;D 4 12;D 20 12",
    "Arc2PButton": "K r;A 3 17 9 21 17 0 1;K b;D 3 17;D 21 17;D 12 13",
    "Arc3PButton": "K r;A 3 17 9 21 17 0 1;K b;D 3 17;D 21 17;D 12 8",
    "ElipseButton": "K r;E 12 12 10 6 0;K b;D 12 12",
    "ElipseRotButton": "K r;E 12 12 10 5 -35;K b;D 12 12",
    "Elipse2LineButton": "K k;L 2 6 22 6;L 2 18 22 18;K r;E 12 12 6 6 0",
    "Arc2CircleButton": "K g;A 4 14 8 20 14 0 1;K r;W 1.2;H 4 14 12 22;K k;W 1.6;C 12 12 8",
    "Circle2ArcButton": "K g;C 12 12 8;K r;W 2;A 4 12 8 20 12 0 1",
    "CircleMoveButton": "K g;C 9 13 6;K r;C 15 9 6;K b;V 9 13 15 9",
    "CircleResizeButton": "K g;C 12 12 5;K r;C 12 12 9;K b;V 12 12 21 12",
    "CloudButton": "K r;A 4 14 3 8 10 0 1;A 8 10 4 16 9 0 1;A 16 9 4 20 15 0 1;L 4 14 4 17 20 17 20 15",
    # ---- symbols
    "SymbolButton": "K r;C 12 12 6;L 4 12 20 12;L 12 4 12 20",
    "SymbolMoveButton": "K g;C 8 14 5;K r;C 15 9 5;K b;V 8 14 15 9",
    "SymbolScaleButton": "K g;C 9 15 3;K r;C 12 12 8;K b;V 9 15 17 7",
    "SymbolRotButton": "K r;R 7 7 10 10;K b;A 4 8 10 20 8 0 1;Z 20 8 17 5 22 5",
    "SymbolTurn90Button": "K r;L 6 18 6 6 12 6;K b;A 12 18 6 18 12 0 0;T 13 23 7 90",
    "SymbolTurn180Button": "K r;L 6 18 6 6 12 6;K g;L 18 6 18 18 12 18;K b;T 7 15 7 180",
    "SymbolReadButton": "K o;L 2 20 2 5 8 5 10 7 18 7 18 10;K r;C 14 15 5",
    "SymbolAlterButton": "K g;C 8 12 5;K r;R 13 7 9 10;K b;V 8 20 16 20",
    "Symbol2DrawButton": "K r;C 12 12 6;K b;W 1;R 2 2 20 20;K k;L 6 12 18 12",
    "SymbolSaveButton": "K b;R 3 3 18 18;F 7 3 10 6;K r;C 12 15 4",
    # ---- dimensions
    "DimHorizonButton": DIMBASE + ";K r;M 4 13 20 13",
    "DimVerticalButton": "K g;W 1;L 4 4 14 4;L 4 20 14 20;K r;W 1.6;M 11 4 11 20",
    "DimDistanceButton": "K g;W 1;L 4 18 8 22;L 16 2 20 6;K r;W 1.6;M 6 15 18 3",
    "DimCButton": DIMBASE + ";K r;M 4 13 20 13;T 8 11 8 C",
    "DimPiButton": "K k;C 12 14 6;K r;M 6 14 18 14;T 5 8 8 φ",
    "DimPi2Button": "K k;C 12 14 6;K r;V 2 4 7 10;T 13 8 8 φ",
    "DimRButton": "K k;A 4 20 16 20 4 0 1;K r;V 20 20 9 9;T 13 14 8 R",
    "DimREditButton": "K k;A 4 20 16 20 4 0 1;K r;V 20 20 9 9;K b;R 7 7 4 4",
    "DimInRButton": "K k;A 4 20 16 20 4 0 1;K r;V 14 14 8.7 8.7;T 14 21 8 R",
    "DimR2Button": "K k;A 4 20 16 20 4 0 1;K r;V 4 4 9 9;T 15 14 8 R",
    "DimAnglButton": "K k;L 3 20 21 20;L 3 20 18 5;K r;A 16 20 13 12.2 10.8 0 0;T 14 18 7 °",
    "DimArcLenButton": "K k;A 4 20 8 20 20 0 1;K r;A 2 14 11 22 14 0 1",
    "DimPosButton": "K k;L 3 20 3 14;K r;V 3 14 14 5;L 14 5 22 5;D 3 20",
    "DimRuisinButton": DIMBASE + ";K r;M 4 10 20 10;M 4 16 12 16",
    "DimBasisButton": "K g;W 1;L 3 22 3 4;K r;W 1.4;M 3 8 12 8;M 3 13 17 13;M 3 18 22 18",
    "DimAutoButton": DIMBASE + ";K r;M 4 13 20 13;K b;T 9 10 8 A",
    "DimMoveButton": DIMBASE + ";K g;M 4 17 20 17;K r;M 4 9 20 9",
    "DimFitButton": DIMBASE + ";K r;M 4 13 20 13;K b;L 12 4 12 8",
    "DimAllCenterButton": DIMBASE + ";K r;M 4 13 20 13;K b;T 8 10 7 ||",
    "DimFootKillButton": "K g;W 1;L 4 20 4 10;K r;W 1.6;M 4 13 20 13;L 18 21 22 17;L 18 17 22 21",
    "DimEditButton": DIMBASE + ";K r;M 4 13 20 13;K b;L 14 10 20 4 22 6 16 12 14 10",
    "DimCenterButton": DIMBASE + ";K r;M 4 13 20 13;K k;T 9 10 7 12",
    "DimRoundButton": DIMBASE + ";K r;M 4 13 20 13;K k;T 6 10 7 .00",
    "DimOutScaleButton": DIMBASE + ";K r;M 4 13 20 13;K b;T 7 10 7 x2",
    # ---- texts and annotations
    "TextButton": "K r;T 4 19 17 A",
    "MultiTextButton": "K r;T 3 11 9 Ab;T 3 21 9 Cd",
    "TextMoveButton": "K g;T 2 21 12 A;K r;T 11 13 12 A;K b;V 7 16 12 10",
    "TextChengeButton": "K r;T 2 18 13 A;K b;L 14 20 21 13 23 15 16 22 14 22",
    "TextSizeChengeButton": "K r;T 1 20 15 A;T 13 20 9 A",
    "TextAnglChengeButton": "K r;T 6 19 15 A;K b;A 4 22 18 22 4 0 1",
    "TextSizeAllChengeButton": "K r;T 1 20 15 A;T 13 20 9 A;K b;W 1;R 1 1 22 22",
    "FontChengeButton": "K r;T 2 19 15 F;K b;T 13 20 9 f",
    "ArrowTextButton": "K k;V 18 8 4 20;K r;T 11 10 9 A",
    "Arrow1Button": "K r;V 20 4 4 20",
    "Arrow2Button": "K r;L 20 4 12 4;V 12 4 4 20",
    "Arrow3Button": "K r;L 20 4 14 4;L 14 4 12 12;V 12 12 4 20",
    "ArrowChengeButton": "K g;V 20 4 4 20;K r;V 20 20 4 4",
    "BaloonButton": "K r;C 14 10 7;K k;L 9 15 3 22;K r;T 11 14 9 1",
    "BaloonEditButton": "K r;C 14 10 7;K k;L 9 15 3 22;K b;R 12 8 4 4",
    "KikaKousaButton": "K r;R 2 7 20 10;L 9 7 9 17;K k;C 5.5 12 2;L 12 12 18 12",
    "KigouMoveButton": "K g;L 2 12 5 18 10 6;K r;L 12 10 15 16 20 4;K b;V 5 19 15 19",
    # ---- surface marks
    "Arasa0Button": SURF,
    "Arasa1Button": SURF + ";K r;L 15 10 21 10",
    "Arasa2Button": SURF + ";K r;L 15 10 21 10;L 15 14 21 14",
    "Arasa3Button": SURF + ";K r;L 15 8 21 8;L 15 12 21 12;L 15 16 21 16",
    "Arasa4Button": SURF + ";K r;C 18 15 3",
    "Siage1Button": "K k;L 3 6 12 20 21 6;K r;L 3 6 21 6",
    "Siage2Button": "K k;L 3 6 12 20 21 6;K r;C 12 10 2.5",
    "Siage3Button": "K k;L 3 6 12 20 21 6 3 6;K r;Z 7 9 17 9 12 17",
    "SiageSpoideButton": "K k;L 4 8 9 19 14 4;K b;L 14 20 20 14;W 3;L 20 14 22 12",
    "SiageEditButton": "K k;L 4 8 9 19 14 4;K b;L 12 20 20 12 22 14 14 22 12 22",
    "SiageHiButton": "K k;L 4 8 9 19 14 4;K r;V 18 20 18 4",
    "SiageLoButton": "K k;L 4 8 9 19 14 4;K r;V 18 4 18 20",
    "SiageTextButton": "K k;L 4 8 9 19 14 4;K r;T 13 12 9 T",
    # ---- edit
    "AjustButton": "K k;L 3 12 12 12;K g;W 1;H 12 12 21 12;K r;W 1.6;L 12 4 12 20",
    "MultiAjustButton": "K k;L 3 6 12 6;L 3 12 12 12;L 3 18 12 18;K r;L 18 3 18 21",
    "DivisionButton": "K k;L 3 12 21 12;K r;L 12 6 12 18;D 12 12",
    "EdgeButton": "K k;L 3 20 12 20;L 20 3 20 12;K r;L 12 20 20 20 20 12",
    "TrimButton": "K k;L 12 2 12 22;L 3 12 12 12;K g;W 1;H 12 12 21 12;K r;X 17 12",
    "ChamferButton": "K k;L 4 20 4 10;L 10 4 20 4;K r;L 4 10 10 4",
    "RoundButton": "K k;L 4 21 4 12;L 12 4 21 4;K r;A 4 12 8 12 4 0 1",
    "DeleteButton": "K g;L 3 20 21 4;K r;W 2;L 6 6 18 18;L 18 6 6 18",
    "BoxDeleteButton": "K b;W 1;H 2 2 22 2;H 22 2 22 22;H 22 22 2 22;H 2 22 2 2;K r;W 2;L 7 7 17 17;L 17 7 7 17",
    "HatchButton": "K k;R 3 3 18 18;K r;W 1;L 3 9 9 3;L 3 15 15 3;L 3 21 21 3;L 9 21 21 9;L 15 21 21 15",
    "LineTypeChengeButton": "K g;L 3 8 21 8;K r;H 3 16 21 16;K b;V 12 10 12 14",
    "LineColorChengeButton": "K k;L 3 8 21 8;K r;L 3 16 21 16;K b;V 12 10 12 14",
    "LineTypeSetColorButton": "K r;H 3 8 21 8;K o;L 3 16 21 16;K b;T 10 14 6 =",
    "LineTypeColorChengeButton": "K g;H 3 6 21 6;K r;H 3 13 21 13;K o;L 3 20 21 20",
    "ColorToColorButton": "K b;F 3 4 8 8;K r;F 13 12 8 8;K k;V 8 14 13 16",
    "SlantChengeButton": "K k;L 4 20 20 20;K r;L 4 20 20 6;K b;A 14 20 10 13.5 15 0 0",
    "SetPicButton": "K k;R 3 4 18 16;K b;L 3 17 9 11 14 16 17 13 21 17;K o;C 16 8 2",
    "MovePicButton": "K g;R 2 9 12 10;K k;R 10 3 12 10;K b;V 8 14 14 8",
    "ChangePiclButton": "K k;R 3 4 18 16;K r;L 7 12 17 12;V 12 12 16 12;K b;L 3 17 8 12",
    "ResizePicButton": "K k;R 3 8 11 11;K r;R 3 3 18 16;K b;V 14 19 21 19",
    "ResizePic2Button": "K k;R 3 8 11 11;K r;R 3 3 18 16;K b;V 14 8 21 3",
    "TitleSaveButton": "K b;R 3 3 18 18;F 7 3 10 6;K k;R 6 13 12 7;L 12 13 12 20",
    "CaptureButton": "K k;R 2 6 20 14;C 12 13 4;F 7 3 6 3",
    # ---- selection, move, copy, offset
    "TrapButton": "K g;L 3 20 12 8;K r;W 2.2;L 12 8 21 15;K b;W 1.4;L 17 4 10 11 13 14",
    "TrapFilterButton": "K k;L 3 4 21 4 14 12 14 20 10 20 10 12 3 4;K r;D 12 8",
    "ContTrapButton": CONT + ";K r;W 2.2;L 3 18 3 8 9 4",
    "TrapChengeButton": "K r;W 2.2;L 3 18 11 6;K g;W 1.6;L 13 18 21 6;K b;V 6 21 18 21",
    "TrapOffButton": "K g;L 3 20 21 4;K r;C 12 12 7;L 7 7 17 17",
    "TrapDelButton": "K r;W 2.2;L 3 20 21 4;K k;W 1.6;L 4 4 10 10;L 10 4 4 10",
    "TrapLineTypeButton": "K r;W 2.2;H 3 14 21 14;K b;T 4 9 7 TYPE",
    "TrapColorChengeButton": "K r;W 2.2;L 3 14 21 14;K b;F 3 3 6 6;K o;F 10 3 6 6",
    "GroupHotButton": "K r;R 3 3 8 8;C 16 16 4;K b;W 1;R 1 1 22 22",
    "GroupAddButton": "K r;R 3 3 8 8;K k;C 16 16 4;K b;L 15 3 21 3;L 18 0 18 6",
    "GroupOffButton": "K g;R 3 3 8 8;C 16 16 4;K r;L 2 22 22 2",
    "MoveButton": "K g;R 3 11 9 9;K r;R 12 3 9 9;K b;V 7 15 16 7",
    "MoveBaseButton": "K g;R 3 11 9 9;K r;R 12 3 9 9;K b;D 3 20;V 3 20 12 12",
    "MoveRotButton": "K g;R 3 11 9 9;K r;L 11 2 19 7 14 15 6 10 11 2;K b;D 3 20",
    "MoveMirrButton": "K b;G 12 2 12 22;K g;L 3 6 9 12 3 18 3 6;K r;L 21 6 15 12 21 18 21 6",
    "MoveScaleButton": "K g;R 3 13 6 6;K r;R 3 5 14 14;K b;V 9 13 17 5",
    "CopySwitchButton": "K k;R 3 3 10 10;K r;R 11 11 10 10;K b;L 15 14 15 18;L 13 16 17 16",
    "OffsetButton": "K k;L 3 18 21 18;K r;L 3 8 21 8;K b;M 12 9 12 17",
    "ContOffsetButton": "K k;R 7 8 10 8;K r;R 3 4 18 16",
    "ContOffset2Button": "K k;R 7 8 10 8;K r;R 3 4 18 16;K b;R 10 11 4 2",
    "StretchButton": "K k;L 3 20 3 8 12 8;K r;L 12 8 21 8 21 20;K b;W 1;H 9 4 22 4;H 9 4 9 22",
    "SingleCopyButton": "K g;C 8 14 5;K r;C 16 9 5",
    "ContCopyButton": "K g;C 5 17 3;K r;C 12 12 3;C 19 7 3",
    "BoxCopyButton": "K b;W 1;H 2 2 12 2;H 12 2 12 12;H 12 12 2 12;H 2 12 2 2;K r;W 1.6;R 12 12 9 9",
    "GridCopyButton": "K r;R 3 3 6 6;R 15 3 6 6;R 3 15 6 6;R 15 15 6 6",
    # ---- measurement
    "CaeButton": "K k;L 3 20 21 20;L 3 20 3 4;K r;L 3 18 8 10 13 14 18 5",
    "DistancecalcButton": "K b;D 4 18;D 20 6;K r;M 4 18 20 6;K k;T 4 10 7 L",
    "ContLengthButton": CONT + ";K r;T 7 15 8 L=",
    "AreaCalcButton": CONT + ";K r;T 7 15 8 A=",
    "BalanceButton": CONT + ";K r;X 12 11;K b;L 12 22 12 19",
    "ContDoctorButton": CONT + ";K r;C 14 12 4;L 17 15 21 20",
    "DuplicationFindButton": "K k;L 3 14 21 14;K r;L 3 10 21 10;K b;T 8 22 7 ==",
    # ---- script
    "ScriptEditButton": "K k;R 3 3 14 18;L 6 8 14 8;L 6 12 14 12;L 6 16 11 16;K r;L 14 20 21 13 23 15 16 22 14 22",
    "ScriptLoadButton": "K o;L 2 20 2 5 8 5 10 7 18 7 18 10;L 2 20 6 10 22 10 18 20 2 20;K k;T 8 18 7 pas",
    "ScriptRunButton": "K k;R 3 3 14 18;L 6 8 12 8;L 6 12 12 12;K r;Z 13 10 13 22 22 16",
    "ScriptStopButton": "K k;R 3 3 14 18;L 6 8 12 8;L 6 12 12 12;K r;F 12 12 10 10",
}

# The machining tabs: work piece and tool in grey and black, what the command
# makes in red, what it picks in blue.
P.update({
    "cutPostButton": WIRE + ";K r;T 2 7 7 POST",
    "TomoDoriButton": "K k;L 4 20 8 4 16 4 20 20 4 20;K r;A 4 12 6 8 7 0 1;K b;T 12 16 7 °",
    "WorkNoClearButtonC": WIRE + ";K r;T 2 7 7 G54;L 15 20 21 14",
    "CutVal0Button": WIRE + ";K r;T 15 22 8 0",
    "CutVal1Button": WIRE + ";K r;T 15 22 8 1",
    "CutVal2Button": WIRE + ";K r;T 15 22 8 2",
    "CutVal3Button": WIRE + ";K r;T 15 22 8 3",
    "CutVal4Button": WIRE + ";K r;T 15 22 8 4",
    "cutToLeftButton": WIRE + ";K r;V 10 5 3 5",
    "cutToRightButton": WIRE + ";K r;V 14 5 21 5",
    "cutGoButton": WIRE + ";K r;Z 4 18 4 23 9 20.5",
    "cutCloseContButton": "K k;R 5 5 14 14;K r;R 3 3 18 18;K b;D 3 3",
    "cutOpenButton": "K k;L 5 20 5 5 19 5 19 20;K r;L 3 22 3 3 21 3 21 22",
    "cutSingleButton": "K k;L 3 12 21 12;K r;L 3 9 21 9;K b;D 3 9",
    "cutInitButton": WIRE + ";K r;C 12 12 3",
    "cutHoleButton": "K k;C 12 12 6;K r;C 12 12 8;K b;D 12 12;L 12 12 18 12",
    "cutAutoButton": "K k;C 7 7 3;C 17 17 3;K r;C 7 7 5;C 17 17 5",
    "cutAutoAreaButton": "K b;W 1;R 1 1 22 22;K k;C 7 7 3;K r;C 7 7 5;K k;C 16 16 3;K r;C 16 16 5",
    "cutCoreButton": "K k;C 12 12 8;K r;L 12 12 20 12;K g;F 10 10 4 4",
    "cutUpDownButton": WIRE + ";K r;L 6 2 18 22",
    "cutDeleteButton": WIRE + ";K r;W 2;L 4 4 20 20;L 20 4 4 20",
    "cutStopButton": WIRE + ";K r;F 14 14 8 8",
    # A quick script button without a picture of its own: a page of script.
    "QuickScriptButton": "K g;W 1.2;R 5 2 14 20;K b;W 1.6;L 8 7 16 7;L 8 11 16 11;L 8 15 13 15;K r;V 14 18 21 18",
    # The option codes of the post (M01, M00 ...), by number.
    "cutOp1Button": "K g;W 1.2;R 2 5 20 14;K r;T 4 16 8 OP1",
    "cutOp2Button": "K g;W 1.2;R 2 5 20 14;K r;T 4 16 8 OP2",
    "cutOufukuButton": "K k;L 3 10 21 10;K r;V 3 14 21 14;V 21 18 3 18",
    "millPostButton": MILL + ";K r;T 13 9 6 POST",
    "ZlevelButton": MILL + ";K r;M 20 3 20 15",
    "WorkNoClearButton": MILL + ";K r;T 13 9 6 G54",
    "HelicalButton": "K k;E 12 6 8 3 0;E 12 12 8 3 0;K r;E 12 18 8 3 0",
    "millLineInButton": "K k;L 3 18 21 18;K r;V 6 6 12 18",
    "millArcInButton": "K k;L 3 18 21 18;K r;A 4 6 12 12 18 0 0",
    "millToLeftButton": MILL + ";K r;V 22 8 14 8",
    "millToRightButton": MILL + ";K r;V 14 8 22 8",
    "ArcInOutButton": "K k;L 3 18 21 18;K r;A 3 8 10 12 18 0 0;A 12 18 10 21 8 0 0",
    "millGoButton": MILL + ";K r;Z 15 2 15 10 21 6",
    "millHandHoleButton": "K k;C 12 12 6;K r;X 12 12;K b;L 16 16 22 22",
    "millAutoHoleButton": "K k;C 6 6 3;C 18 6 3;C 12 17 3;K r;X 6 6;X 18 6;X 12 17",
    "millAutoAreaButton": "K b;W 1;R 1 1 22 22;K k;C 7 7 3;C 16 16 3;K r;X 7 7;X 16 16",
    "millAutoAreaOffButton": "K g;W 1;R 1 1 22 22;C 7 7 3;C 16 16 3;K r;W 1.6;L 3 21 21 3",
    "millMountButton": "K k;R 7 7 10 10;K r;R 3 3 18 18;K b;T 9 15 6 M",
    "millOpenMountButton": "K k;L 7 20 7 7 17 7 17 20;K r;L 3 20 3 3 21 3 21 20",
    "millContButton": "K k;R 5 5 14 14;K r;W 2;R 5 5 14 14",
    "millOpenContButton": "K k;L 4 20 4 5 20 5 20 20;K r;W 2;L 4 20 4 5 20 5",
    "millContOfstButton": "K k;R 7 7 10 10;K r;R 3 3 18 18",
    "millOpenContOfstButton": "K k;L 7 20 7 8 17 8 17 20;K r;L 3 20 3 4 21 4 21 20",
    "millLineContButton": "K k;L 3 12 21 12;K r;L 3 8 21 8;L 3 16 21 16",
    "millMouseButton": "K k;L 5 3 5 17 9 13 12 20 14 19 11 12 16 12 5 3;K r;L 15 5 21 5",
    "MillMouseCtrlButton": "K k;L 5 3 5 17 9 13 12 20 14 19 11 12 16 12 5 3;K b;C 18 6 3",
    "millOikomiButton": "K k;R 4 4 16 16;K r;L 7 7 17 7 17 17 7 17 7 10 14 10 14 14 10 14",
    "millPockButton": "K k;R 3 3 18 18;K r;R 6 6 12 12;R 9 9 6 6",
    "millPock2Button": "K k;C 12 12 9;K r;C 12 12 6;C 12 12 3",
    "millZigzagPockButton": "K k;R 3 3 18 18;K r;L 6 6 18 6 18 10 6 10 6 14 18 14 18 18 6 18",
    "millDeleteButton": MILL + ";K r;W 2;L 15 2 22 9;L 22 2 15 9",
    "millShowPathButton": MILL + ";K r;H 14 4 22 4;H 22 4 22 10",
    "millStopButton": MILL + ";K r;F 15 2 7 7",
})

# The command tabs (16 x 16 beside their captions).
P.update({
    "PointTab": "K g;L 3 12 8 12;L 16 12 21 12;L 12 3 12 8;L 12 16 12 21;K r;O 12 12 2.6",
    "LineTab": "K r;W 2;L 3 20 21 4;K k;W 1.6;D 3 20;D 21 4",
    "CircleTab": "K r;W 2;C 12 12 8;K k;X 12 12",
    "SymbolTab": "K k;L 4 9 12 3 20 9;R 5 9 14 11;K r;C 12 14 3",
    "DimTab": "K g;W 1;L 3 21 3 6;L 21 21 21 6;K r;W 1.6;M 3 16 21 16;K k;T 6 12 7 50",
    "TextTab": "K k;T 2 17 13 Ab;K r;W 2;L 2 21 22 21",
    "MarkTab": "K k;W 2;L 3 9 9 20 20 3;K r;W 1.6;L 2 20 22 20",
    "EditTab": "K k;L 2 15 22 15;K r;W 2;L 14 4 14 22;K b;X 7 15",
    "MoveTab": "K g;R 2 2 9 9;K r;R 13 13 9 9;K k;V 7 7 15 15",
    "CaeTab": "K k;W 2;L 2 15 22 15;W 1.4;Z 4 15 1 21 7 21;Z 20 15 17 21 23 21;K r;V 12 2 12 13",
    "ScriptTab": "K k;R 2 3 20 18;K r;W 2;L 6 8 10 12 6 16;K g;L 12 16 18 16",
    "CutMainTab": WIRE + ";K r;W 2;L 2 5 22 5",
    "MillMainTab": MILL + ";K r;W 2;L 2 22 22 22",
})

# Pictures of the states and options of buttons whose image index changes.
P.update({
    # display toggles: down hides, or switches the variant on
    "DimShowButton@1": "K g;W 1;L 4 20 4 10;L 20 20 20 10;M 4 14 20 14;K r;W 2.2;L 3 3 21 21",
    "TextShowButton@3": "K g;T 3 19 16 A;T 14 19 10 a;K r;W 2.2;L 3 3 21 21",
    "TextSlantButton@8": "K r;W 2.2;L 6 20 11 4 19 4;L 8 12 15 12;K k;W 1.6;L 4 21 20 21",
    "CopySwitchButton@14": "K k;R 3 3 10 10;R 11 11 10 10;K r;W 2.4;L 16 13 16 19;L 13 16 19 16",
    "MillMouseCtrlButton@32": "K k;L 5 3 5 17 9 13 12 20 14 19 11 12 16 12 5 3;K r;O 18 6 3.5",
    "DimCenterButton@24": DIMBASE + ";K r;M 4 13 20 13;K k;T 9 10 7 12;K r;O 12 17 2",
    # snapping on (6) and off (7)
    "AutoPointButton@6": "K k;L 3 20 21 4;K r;W 2;R 9 9 6 6;K b;O 12 12 2",
    "AutoPointButton@7": "K g;L 3 20 21 4;R 9 9 6 6;D 12 12",
    # decimals of dimension values: 0 to 5 places
    "DimRoundButton@25": DIMBASE + ";K r;M 4 13 20 13;K k;T 9 10 8 0",
    "DimRoundButton@26": DIMBASE + ";K r;M 4 13 20 13;K k;T 7 10 7 .1",
    "DimRoundButton@27": DIMBASE + ";K r;M 4 13 20 13;K k;T 6 10 7 .01",
    "DimRoundButton@28": DIMBASE + ";K r;M 4 13 20 13;K k;T 4 10 6 .001",
    "DimRoundButton@29": DIMBASE + ";K r;M 4 13 20 13;K k;T 2 10 5.5 .0001",
    "DimRoundButton@30": DIMBASE + ";K r;M 4 13 20 13;K k;T 1 10 4.8 .00001",
    # arrow heads: none, open, closed, filled, circle, filled circle, slash,
    # triangle, filled triangle
    "ArrowButton@0": "K g;W 1;L 3 5 3 19;K k;W 1.6;L 3 12 21 12",
    "ArrowButton@1": "K k;L 3 12 21 12;K r;L 10 7 3 12 10 17",
    "ArrowButton@2": "K k;L 10 12 21 12;K r;L 10 7 3 12 10 17 10 7",
    "ArrowButton@3": "K k;L 10 12 21 12;K r;Z 3 12 10 7 10 17",
    "ArrowButton@4": "K k;L 9 12 21 12;K r;C 6 12 3",
    "ArrowButton@5": "K k;L 9 12 21 12;K r;O 6 12 3.4",
    "ArrowButton@6": "K k;L 3 12 21 12;K r;W 2;L 2 17 8 7",
    "ArrowButton@7": "K k;L 12 12 21 12;K r;L 3 12 12 6 12 18 3 12",
    "ArrowButton@8": "K k;L 12 12 21 12;K r;Z 3 12 12 6 12 18",
    # progressive dimensions: horizontal (the button's own), vertical, parallel
    "DimRuisinButton@14": "K g;W 1;L 4 4 14 4;L 4 20 14 20;K r;W 1.6;M 10 4 10 20;M 16 4 16 12",
    "DimRuisinButton@15": "K g;W 1;L 3 14 9 20;L 14 3 20 9;K r;W 1.6;M 6 11 17 0;M 10 15 18 7",
    # geometric tolerances: datum, then straightness to total run-out
    "KikaKousaButton@20": "K k;L 12 3 12 13;K r;Z 6 20 18 20 12 13",
    "KikaKousaButton@21": "K r;W 2.2;L 3 12 21 12",
    "KikaKousaButton@22": "K r;L 3 17 8 7 21 7 16 17 3 17",
    "KikaKousaButton@23": "K r;W 2;C 12 12 7",
    "KikaKousaButton@24": "K r;C 12 12 6;L 3 20 9 4;L 15 20 21 4",
    "KikaKousaButton@25": "K r;W 2;A 3 17 9 21 17 0 1",
    "KikaKousaButton@26": "K r;W 2;A 3 17 9 21 17 0 1;L 3 17 21 17",
    "KikaKousaButton@27": "K r;W 2;L 4 20 11 4;L 13 20 20 4",
    "KikaKousaButton@28": "K r;W 2;L 12 4 12 19;L 3 19 21 19",
    "KikaKousaButton@29": "K r;W 2;L 3 19 21 19;L 3 19 19 5",
    "KikaKousaButton@30": "K r;C 12 12 6;L 12 2 12 22;L 2 12 22 12",
    "KikaKousaButton@31": "K r;C 12 12 4;C 12 12 8.5",
    "KikaKousaButton@32": "K r;W 2;L 3 12 21 12;L 7 7 17 7;L 7 17 17 17",
    "KikaKousaButton@33": "K r;V 5 20 17 5",
    "KikaKousaButton@34": "K r;V 4 18 11 6;V 12 18 19 6;L 3 21 20 21",
})

# Cutter compensation beside the contour (black): the wire or tool (blue)
# on the left (G41) or the right (G42) of the way it runs (red arrow); the
# pictures follow the turn direction chosen with them.
for tab, base, images in (("cut", "K b;W 1.4;C {x} {y} 2.6", ((10, 20), (11, 21))),
                          ("mill", "K b;W 1.4;R {x0} {y0} 5 5", ((13, 26), (14, 27)))):
    for code, (first, second) in zip((41, 42), images):
        def mark(x, y):
            return base.format(x=x, y=y, x0=x - 2.5, y0=y - 2.5)
        name = f"{tab}G{code}Button"
        P[name] = f"K k;T 2 9 8.5 G{code};L 2 16 22 16;" + mark(12, 20 if code == 41 else 12)
        # first: running left (left of the way is below), second: running right
        P[f"{name}@{first}"] = (f"K k;T 2 9 8.5 G{code};L 2 16 22 16;K r;V 20 16 4 16;" +
                                mark(12, 20 if code == 41 else 12))
        P[f"{name}@{second}"] = (f"K k;T 2 9 8.5 G{code};L 2 16 22 16;K r;V 4 16 20 16;" +
                                 mark(12, 12 if code == 41 else 20))

# The work offsets G54-G59: 0 not set (grey), 1 set (origin mark), 2 in
# force (white on red). The CUT tab's bar shows the same pictures.
for g in range(54, 60):
    P[f"G{g}Button"] = f"K g;T 1 16 9.5 G{g}"
    P[f"G{g}Button@0"] = f"K g;W 1;R 1 3 22 18;T 1 16 9.5 G{g}"
    P[f"G{g}Button@1"] = f"K k;T 1 14 9.5 G{g};K r;W 1.4;L 3 20 21 20;L 12 17 12 23"
    P[f"G{g}Button@2"] = f"K r;F 0 2 24 20;K w;T 1 16 9.5 G{g}"
# The shell tab's file browser: home, up one level, choose a folder, and
# the list's view styles (icons, list, report).
FOLDER = "K o;L 2 20 2 6 8 6 10 8 20 8 20 20 2 20"
P.update({
    "ShellHomeButton": "K k;L 3 12 12 3 21 12;L 6 10 6 21 18 21 18 10;K o;F 10 14 4 7",
    "ShellFoldaUpButton": FOLDER + ";K b;W 2;V 11 18 11 10",
    "ShellSelectFoldaButton": FOLDER + ";K b;C 12 14 3.5;W 2;L 14.5 16.5 18 20",
    "ShellIconViewButton": "K b;F 3 3 7 7;F 14 3 7 7;F 3 14 7 7;F 14 14 7 7",
    "ShellListViewButton": "K b;F 3 4 3 3;F 3 11 3 3;F 3 18 3 3;K k;L 8 5.5 20 5.5;L 8 12.5 20 12.5;L 8 19.5 20 19.5",
    "ShellReportViewButton": "K k;R 2 3 20 18;L 2 8 22 8;L 10 3 10 21;K b;L 4 12 8 12;L 4 16 8 16;L 12 12 20 12;L 12 16 18 16",
})
ALIASES = {}
for g in range(54, 60):
    for suffix in ("", "@0", "@1", "@2"):
        ALIASES[f"G{g}cButton{suffix}"] = f"G{g}Button{suffix}"

SPLINE = "L 3 18 5 12 10 6 13 9 15 16 18 12 21 6"
SPLINE_CLOSED = "L 12 3 18 5 21 12 18 19 12 21 6 19 3 12 6 5 12 3"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = os.path.join(here, "..", "data", "Icons")
    os.makedirs(out_dir, exist_ok=True)
    seen = {}
    for name, desc in sorted(P.items()):
        desc = desc.replace("P_CLOSED", SPLINE_CLOSED).replace("P_", SPLINE)
        svg = render(desc)
        if svg in seen:
            sys.exit(f"{name} draws the same picture as {seen[svg]}")
        seen[svg] = name
        with open(os.path.join(out_dir, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(svg)
    for alias, name in ALIASES.items():
        with open(os.path.join(out_dir, name + ".svg"), encoding="utf-8") as src, \
                open(os.path.join(out_dir, alias + ".svg"), "w", encoding="utf-8") as f:
            f.write(src.read())
    # Pictures no description names any more go.
    for f in os.listdir(out_dir):
        if f.endswith(".svg") and f[:-4] not in P and f[:-4] not in ALIASES:
            os.remove(os.path.join(out_dir, f))
    print(f"{len(P)} pictures in {os.path.normpath(out_dir)}")


if __name__ == "__main__":
    main()
