#pragma once

// The value prompt is as wide as its title needs: pixels per inch / (font size in points x 1.4)
// per character, plus 15, cut to whole pixels, and kept within 270 to 640.
int promptwidth(double pixelsperinch, double fontpoints, int titlecharacters);
