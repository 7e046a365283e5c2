#include "HTMLEntities.h"

#include <iterator>

// "minus" stands for the hyphen-minus, which searches match, rather than
// U+2212; "die", "brkbar" and "hibar" are names of older pages.
const tHTMLEntity g_htmlEntities[] = {
    {"lt;", 0x003C},      {"gt;", 0x003E},      {"Xi;", 0x039E},      {"Pi;", 0x03A0},      {"mu;", 0x03BC},
    {"nu;", 0x03BD},      {"xi;", 0x03BE},      {"pi;", 0x03C0},      {"or;", 0x2228},      {"ne;", 0x2260},
    {"le;", 0x2264},      {"ge;", 0x2265},      {"amp;", 0x0026},     {"yen;", 0x00A5},     {"uml;", 0x00A8},
    {"not;", 0x00AC},     {"shy;", 0x00AD},     {"reg;", 0x00AE},     {"deg;", 0x00B0},     {"ETH;", 0x00D0},
    {"eth;", 0x00F0},     {"Phi;", 0x03A6},     {"Psi;", 0x03A8},     {"eta;", 0x03B7},     {"rho;", 0x03C1},
    {"tau;", 0x03C4},     {"phi;", 0x03C6},     {"chi;", 0x03C7},     {"psi;", 0x03C8},     {"sum;", 0x2211},
    {"and;", 0x2227},     {"cap;", 0x2229},     {"cup;", 0x222A},     {"int;", 0x222B},     {"sub;", 0x2282},
    {"sup;", 0x2283},     {"loz;", 0x25CA},     {"die;", 0x00A8},     {"quot;", 0x0022},    {"bull;", 0x2022},
    {"Yuml;", 0x0178},    {"cent;", 0x00A2},    {"sect;", 0x00A7},    {"copy;", 0x00A9},    {"ordf;", 0x00AA},
    {"macr;", 0x00AF},    {"sup2;", 0x00B2},    {"sup3;", 0x00B3},    {"para;", 0x00B6},    {"sup1;", 0x00B9},
    {"ordm;", 0x00BA},    {"Auml;", 0x00C4},    {"Euml;", 0x00CB},    {"Iuml;", 0x00CF},    {"Ouml;", 0x00D6},
    {"Uuml;", 0x00DC},    {"auml;", 0x00E4},    {"euml;", 0x00EB},    {"iuml;", 0x00EF},    {"ouml;", 0x00F6},
    {"uuml;", 0x00FC},    {"yuml;", 0x00FF},    {"fnof;", 0x0192},    {"beta;", 0x03B2},    {"zeta;", 0x03B6},
    {"iota;", 0x03B9},    {"euro;", 0x20AC},    {"larr;", 0x2190},    {"uarr;", 0x2191},    {"rarr;", 0x2192},
    {"darr;", 0x2193},    {"harr;", 0x2194},    {"rArr;", 0x21D2},    {"hArr;", 0x21D4},    {"part;", 0x2202},
    {"isin;", 0x2208},    {"prod;", 0x220F},    {"prop;", 0x221D},    {"sube;", 0x2286},    {"supe;", 0x2287},
    {"sdot;", 0x22C5},    {"minus;", 0x002D},   {"OElig;", 0x0152},   {"trade;", 0x2122},   {"oelig;", 0x0153},
    {"iexcl;", 0x00A1},   {"pound;", 0x00A3},   {"laquo;", 0x00AB},   {"acute;", 0x00B4},   {"micro;", 0x00B5},
    {"cedil;", 0x00B8},   {"raquo;", 0x00BB},   {"Acirc;", 0x00C2},   {"Aring;", 0x00C5},   {"AElig;", 0x00C6},
    {"Ecirc;", 0x00CA},   {"Icirc;", 0x00CE},   {"Ocirc;", 0x00D4},   {"Ucirc;", 0x00DB},   {"THORN;", 0x00DE},
    {"szlig;", 0x00DF},   {"acirc;", 0x00E2},   {"aring;", 0x00E5},   {"aelig;", 0x00E6},   {"ecirc;", 0x00EA},
    {"icirc;", 0x00EE},   {"ocirc;", 0x00F4},   {"ucirc;", 0x00FB},   {"thorn;", 0x00FE},   {"times;", 0x00D7},
    {"Gamma;", 0x0393},   {"Delta;", 0x0394},   {"Theta;", 0x0398},   {"Sigma;", 0x03A3},   {"Omega;", 0x03A9},
    {"alpha;", 0x03B1},   {"gamma;", 0x03B3},   {"delta;", 0x03B4},   {"theta;", 0x03B8},   {"kappa;", 0x03BA},
    {"sigma;", 0x03C3},   {"omega;", 0x03C9},   {"ndash;", 0x2013},   {"mdash;", 0x2014},   {"lsquo;", 0x2018},
    {"rsquo;", 0x2019},   {"sbquo;", 0x201A},   {"ldquo;", 0x201C},   {"rdquo;", 0x201D},   {"bdquo;", 0x201E},
    {"prime;", 0x2032},   {"Prime;", 0x2033},   {"oline;", 0x203E},   {"frasl;", 0x2044},   {"exist;", 0x2203},
    {"empty;", 0x2205},   {"nabla;", 0x2207},   {"notin;", 0x2209},   {"radic;", 0x221A},   {"infin;", 0x221E},
    {"asymp;", 0x2248},   {"equiv;", 0x2261},   {"clubs;", 0x2663},   {"diams;", 0x2666},   {"hibar;", 0x00AF},
    {"brvbar;", 0x00A6},  {"plusmn;", 0x00B1},  {"middot;", 0x00B7},  {"curren;", 0x00A4},  {"frac14;", 0x00BC},
    {"frac12;", 0x00BD},  {"frac34;", 0x00BE},  {"iquest;", 0x00BF},  {"Agrave;", 0x00C0},  {"Aacute;", 0x00C1},
    {"Atilde;", 0x00C3},  {"Ccedil;", 0x00C7},  {"Egrave;", 0x00C8},  {"Eacute;", 0x00C9},  {"Igrave;", 0x00CC},
    {"Iacute;", 0x00CD},  {"Ntilde;", 0x00D1},  {"Ograve;", 0x00D2},  {"Oacute;", 0x00D3},  {"Otilde;", 0x00D5},
    {"Oslash;", 0x00D8},  {"oslash;", 0x00F8},  {"Ugrave;", 0x00D9},  {"Uacute;", 0x00DA},  {"Yacute;", 0x00DD},
    {"agrave;", 0x00E0},  {"aacute;", 0x00E1},  {"atilde;", 0x00E3},  {"ccedil;", 0x00E7},  {"egrave;", 0x00E8},
    {"eacute;", 0x00E9},  {"igrave;", 0x00EC},  {"iacute;", 0x00ED},  {"ntilde;", 0x00F1},  {"ograve;", 0x00F2},
    {"oacute;", 0x00F3},  {"otilde;", 0x00F5},  {"divide;", 0x00F7},  {"ugrave;", 0x00F9},  {"uacute;", 0x00FA},
    {"yacute;", 0x00FD},  {"Lambda;", 0x039B},  {"lambda;", 0x03BB},  {"sigmaf;", 0x03C2},  {"dagger;", 0x2020},
    {"Dagger;", 0x2021},  {"hellip;", 0x2026},  {"permil;", 0x2030},  {"lsaquo;", 0x2039},  {"rsaquo;", 0x203A},
    {"forall;", 0x2200},  {"there4;", 0x2234},  {"spades;", 0x2660},  {"hearts;", 0x2665},  {"brkbar;", 0x00A6},
    {"epsilon;", 0x03B5}, {"omicron;", 0x03BF}, {"upsilon;", 0x03C5}, {"alefsym;", 0x2135},
};

const u32 g_htmlEntityCount = u32(std::size(g_htmlEntities));
