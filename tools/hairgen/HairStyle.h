#pragma once

#include <cstdint>
#include <vector>

// A hairstyle as a handful of readable parameters. Angles are in radians in the polar frame of
// the Oval head (0 straight up from the face centre, positive towards the right of the
// picture); lengths and positions are picture pixels of the 228 x 314 face picture.
namespace Hair {

enum class Fringe
{
    None,
    Straight, // blunt fringe straight down over the forehead
    Swept,    // long fringe swept across to one side
    Curtain,  // parted in the middle, curving out to both temples
    Wispy,    // thin, broken fringe
    Short,    // short textured fringe (pixie, Caesar)
};

// The line where the hair meets the forehead. Every hairline also comes down over the sides of
// the forehead at the temples, and a parted style shows its parting as a little notch.
enum class Hairline
{
    Rounded,  // a soft arch
    Straight, // level across the forehead, rounded only at the corners
    Peak,     // a widow's peak in the middle
    Receding, // the corners above the temples recede
    Low,      // low and full: the temples filled in, barely any corners
};

enum class Extra
{
    None,
    Ponytail,     // gathered high at the back; the tail hangs behind, showing past one side
    Braid,        // one plait brought forward over the shoulder on `side`
    TwoBraids,    // a plait over each shoulder
    Pigtails,     // two loose bunches at the sides
    TopBun,       // a bun on the head (where `bunX`, `bunY` say)
    TwoBuns,      // two buns high on the head
    Mohawk,       // clipped sides, a crest along the middle
    Spikes,       // short hair pulled up into textured points
    Afro,         // a big round cloud of tight coils
    Locs,         // rope-like locks hanging all round
    Rolls,        // victory rolls: two big rolls on top
    Undercut,     // clipped sides, longer top (see `cutU`, `fade`)
    Buzz,         // clipped close all over
    BackBraid,    // one plait hanging behind, showing past one side
    CrownBraid,   // a plait laid over the top of the head from ear to ear
    TopBraid,     // one plait from the front hairline back over the crown
    TwoTopBraids, // a plait from each temple back over the head
    SideBun,      // gathered into a low bun beside the nape on `side`
};

struct Style
{
    const char* name = "";
    Hairline hairline = Hairline::Rounded; // where the hair meets the forehead

    // Parting and crown.
    bool parted = true;      // false: combed back from the hairline, no parting
    double part = 0.0;       // angle of the parting (0 centre, -0.5 well to the left)
    double volumeTop = 6.0;  // how far the hair stands off the skull on the crown
    double volumeSide = 4.0; // ... and at the temples
    double lift = 0.0;       // extra height over the front of the crown (quiff, pompadour)

    // Length and fall. `length` is where the side hair ends (y): about 173 at the ears, 243 at
    // the chin, 288 at the shoulders; beyond 314 it runs out of the bottom of the picture.
    double length = 238.0;
    double backLength = 0.0;   // hair hanging behind the neck and shoulders, 0 for none
    double flare = 0.0;        // outward spread of the hanging hair, pixels per 100 pixels
    double endCurl = 0.0;      // ends turn under (+) or flip out (-) by this much
    double layers = 0.0;       // 0 one length .. 1 strongly layered round the face
    double shortStrands = 0.0; // > 0: short hair, strands only this long (crops, pixies)

    // Texture.
    double waveAmp = 0.0; // waves of the hanging hair
    double waveLength = 40.0;
    double curlAmp = 0.0; // curls: small loops along every strand
    double curlLength = 10.0;
    double frizz = 0.0; // loose fly-away hairs, 0..1

    // Fringe.
    Fringe fringe = Fringe::None;
    double fringeLength = 138.0; // y where the fringe ends
    double fringeWidth = 0.9;    // half the angle it covers
    double sweep = 0.0;          // sideways sweep of a swept fringe (+ right, - left)

    // Hairline. `hairlineDrop` is how far the middle of the hairline lies below the top of the
    // forehead; `recession` how far the corners above the temples go back (0 .. 1);
    // `feather` how many pixels the hair takes to thin out onto the skin.
    double hairlineDrop = 3.0;
    double recession = 0.0;
    double feather = 3.5;

    Extra extra = Extra::None;
    int side = 1; // shoulder or side for a ponytail or braid: -1 left, +1 right

    // Buns: the centre (0: where the extra usually puts it) and the size (half-width).
    double bunX = 0;
    double bunY = 0;
    double bunSize = 0;
    bool bunBehind = false; // the bun sits behind the crown (a man bun, a low knot)
    bool messy = false;     // a loose, undone bun with ends standing out
    int tendrils = 0;       // loose face-framing pieces left down from an updo

    // Clipped sides: the angle from the top where the long top ends, and how much lighter the
    // clipped hair gets towards the ears (0 even, 1 faded down to the skin).
    double cutU = 1.05;
    double fade = 0.0;
    // Crops: the row where the sideburn in front of the ear ends (0: at the ear's middle).
    double sideburn = 0;

    // Colour: a grey level for the middle of the hair, and how bright the highlights get.
    double shade = 90.0;
    double shine = 1.0;

    int density = 100; // percentage of the usual number of strands
};

struct Category
{
    const char* folder;
    std::vector<Style> styles;
};

// The whole catalogue, in the order of the category folders Short, Medium, Long, Char, Male.
const std::vector<Category>& catalogue();

} // namespace Hair
