/*
 * Turns an ID3v1 genre byte into its text by indexing a constant array, so a name's position is
 * its genre number and the order is data. readId3v1 passes byte 127 of the tag block to genreName
 * and copies the result into the tag record. A new name can go only at the end, with kGenreCount
 * raised to match, or later numbers would change their meaning.
 */
#include "decoders/genre_table.h"

#include <iterator>

namespace cadenzo::decoders {
namespace {

// Spelled as the list has always spelled them, misspellings included
// ("Psychadelic", "Bebob", "Acapella"): taggers match these texts.
constexpr std::u16string_view kNames[] = {
    // 0
    u"Blues", u"Classic Rock", u"Country", u"Dance", u"Disco", u"Funk", u"Grunge", u"Hip-Hop", u"Jazz", u"Metal",
    // 10
    u"New Age", u"Oldies", u"Other", u"Pop", u"R&B", u"Rap", u"Reggae", u"Rock", u"Techno", u"Industrial",
    // 20
    u"Alternative", u"Ska", u"Death Metal", u"Pranks", u"Soundtrack", u"Euro-Techno", u"Ambient", u"Trip-Hop",
    u"Vocal", u"Jazz+Funk",
    // 30
    u"Fusion", u"Trance", u"Classical", u"Instrumental", u"Acid", u"House", u"Game", u"Sound Clip", u"Gospel",
    u"Noise",
    // 40
    u"AlternRock", u"Bass", u"Soul", u"Punk", u"Space", u"Meditative", u"Instrumental Pop", u"Instrumental Rock",
    u"Ethnic", u"Gothic",
    // 50
    u"Darkwave", u"Techno-Industrial", u"Electronic", u"Pop-Folk", u"Eurodance", u"Dream", u"Southern Rock",
    u"Comedy", u"Cult", u"Gangsta",
    // 60
    u"Top 40", u"Christian Rap", u"Pop/Funk", u"Jungle", u"Native American", u"Cabaret", u"New Wave",
    u"Psychadelic", u"Rave", u"Showtunes",
    // 70
    u"Trailer", u"Lo-Fi", u"Tribal", u"Acid Punk", u"Acid Jazz", u"Polka", u"Retro", u"Musical", u"Rock & Roll",
    u"Hard Rock",
    // 80: Winamp's extension starts here
    u"Folk", u"Folk-Rock", u"National Folk", u"Swing", u"Fast Fusion", u"Bebob", u"Latin", u"Revival", u"Celtic",
    u"Bluegrass",
    // 90
    u"Avantgarde", u"Gothic Rock", u"Progressive Rock", u"Psychedelic Rock", u"Symphonic Rock", u"Slow Rock",
    u"Big Band", u"Chorus", u"Easy Listening", u"Acoustic",
    // 100
    u"Humour", u"Speech", u"Chanson", u"Opera", u"Chamber Music", u"Sonata", u"Symphony", u"Booty Bass", u"Primus",
    u"Porn Groove",
    // 110
    u"Satire", u"Slow Jam", u"Club", u"Tango", u"Samba", u"Folklore", u"Ballad", u"Power Ballad", u"Rhythmic Soul",
    u"Freestyle",
    // 120
    u"Duet", u"Punk Rock", u"Drum Solo", u"Acapella", u"Euro-House", u"Dance Hall", u"Goa", u"Drum & Bass",
    u"Club-House", u"Hardcore",
    // 130
    u"Terror", u"Indie", u"BritPop", u"Negerpunk", u"Polsk Punk", u"Beat", u"Christian Gangsta Rap", u"Heavy Metal",
    u"Black Metal", u"Crossover",
    // 140
    u"Contemporary Christian", u"Christian Rock", u"Merengue", u"Salsa", u"Thrash Metal", u"Anime", u"Jpop",
    u"Synthpop",
};
// genreName checks its index against kGenreCount alone, so the two sizes must agree for that check
// to cover the array exactly. A dropped comma, which would join two neighbouring texts into one,
// also stops the build here; two swapped names would not.
static_assert(std::size(kNames) == kGenreCount);

}  // namespace

// Byte 147 yields "Synthpop"; 148 to 255 yield an empty view, so readId3v1 copies nothing and its
// genre field stays zero-filled.
std::u16string_view genreName(size_t index) { return index < kGenreCount ? kNames[index] : std::u16string_view(); }

}  // namespace cadenzo::decoders
