// The text rules of the card list and Find: line breaks of the note excerpt, the secret's mask, the
// category sets of the card dialog, keyword matching.
#include "cardstore/card.h"
#include "ui/cardtext.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// One row of the NoteExcerpt table: the note handed in and the exact excerpt expected back; name
// is turned into the test's name by the lambda closing the instantiation, so names must be unique
// and usable as test names.
struct ExcerptCase {
    const char* name;
    std::string note;
    std::string expected;
};

// Gives n copies of c with no blank in them, so in a case only the blanks written out explicitly
// can serve as break points; for example, Word(3, 'b') is "bbb".
std::string Word(size_t n, char c = 'a') { return std::string(n, c); }

class NoteExcerptTest : public ::testing::TestWithParam<ExcerptCase> {};

TEST_P(NoteExcerptTest, ShowsTheExpectedPart) {
    EXPECT_EQ(NoteExcerpt(GetParam().note), GetParam().expected);
}

// "é" is two bytes in UTF-8: 59 letters and one "é" make 61 bytes, and the cut at 60 would split it.
const std::string kE = "\xC3\xA9";

// Taken together the cases show that a note of at most 60 bytes comes back unchanged and a longer
// one is cut with "..." appended: FiftyBlankTen has 61 bytes with a blank at index 50, so it cuts
// there; BlankAtZeroIgnored cuts at 60 because a blank at index 0 does not count;
// LineBreaksAreLetters gives 30 + 2 + 28 = 60 bytes because CR and LF are not break points.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoteExcerptTest,
    ::testing::Values(ExcerptCase{"Empty", "", ""},
                      ExcerptCase{"SixtyWhole", Word(60), Word(60)},
                      ExcerptCase{"FiftyBlankTen", Word(50) + " " + Word(10, 'b'), Word(50) + "..."},
                      ExcerptCase{"SeventyNoBlank", Word(70), Word(60) + "..."},
                      ExcerptCase{"BlankAtLimit", Word(60) + " tail", Word(60) + "..."},
                      ExcerptCase{"BlankBeforeLimit", Word(59) + " tail", Word(59) + "..."},
                      ExcerptCase{"BlankAtZeroIgnored", " " + Word(70), " " + Word(59) + "..."},
                      ExcerptCase{"LineBreaksAreLetters", Word(30) + "\r\n" + Word(40), Word(30) + "\r\n" +
                                                                                          Word(28) + "..."},
                      ExcerptCase{"NeverHalfAUtf8Character", Word(59) + kE + Word(5), Word(59) + "..."},
                      // Bytes that are not UTF-8 are one character each and are cut where they fall.
                      ExcerptCase{"Windows1252CutAtLimit", Word(59) + "\xE9\xE9" + Word(5),
                                  Word(59) + "\xE9..."}),
    [](const auto& info) { return std::string(info.param.name); });

// When the text is shorter than the limit, FindLineBreak returns the limit itself and not the
// text's length ("short" at 70 gives 70). A blank before the limit gives that blank's index (10),
// and no blank at all gives the limit (90 letters at 70 give 70).
TEST(FindLineBreakTest, FollowsItsRulesAtOtherLimits) {
    EXPECT_EQ(FindLineBreak("short", 70), 70);
    EXPECT_EQ(FindLineBreak(Word(10) + " " + Word(80), 70), 10);
    EXPECT_EQ(FindLineBreak(Word(90), 70), 70);
}

// SplitText fills both out-parameters: first takes the bytes before the position, and rest keeps
// everything from the position on, including the blank found there. A position past the end leaves
// rest empty.
TEST(SplitTextTest, GivesBothParts) {
    std::string first, rest;
    SplitText("abc def", 3, first, rest);
    EXPECT_EQ(first, "abc");
    EXPECT_EQ(rest, " def");
    SplitText("abc", 10, first, rest);
    EXPECT_EQ(first, "abc");
    EXPECT_EQ(rest, "");
    SplitText("a" + kE + "b", 2, first, rest);  // inside "é": back to its start, nothing lost
    EXPECT_EQ(first, "a");
    EXPECT_EQ(rest, kE + "b");
}

// stars is the number of '*' MaskSecret must return for secret.
struct MaskCase {
    const char* name;
    std::string secret;
    size_t stars;
};

class MaskSecretTest : public ::testing::TestWithParam<MaskCase> {};

// The expectation is a string of stars only, so both a wrong length and any other character make
// the test fail.
TEST_P(MaskSecretTest, OneStarPerCharacter) {
    EXPECT_EQ(MaskSecret(GetParam().secret), std::string(GetParam().stars, '*'));
}

// A whole UTF-8 sequence counts as one star ("p", a 2-byte and a 4-byte sequence give 3), a byte
// that starts no valid sequence counts alone ("p\xE9\xE9" gives 3), and the count stops at 255
// (300 letters give 255).
INSTANTIATE_TEST_SUITE_P(Cases, MaskSecretTest,
                         ::testing::Values(MaskCase{"Empty", "", 0}, MaskCase{"EightAscii", "s3cr3t!!", 8},
                                           MaskCase{"Utf8TwoAndFourBytes", "p" + kE + "\xF0\x9F\x94\x91", 3},
                                           MaskCase{"Windows1252BytesEach", "p\xE9\xE9", 3},
                                           MaskCase{"AtMost255", Word(300), 255}),
                         [](const auto& info) { return std::string(info.param.name); });

// Expected answers for one category name, one for each of the five functions checked below; prefix
// is the text AddressPrefix must return, and it is empty where there is none.
struct SetCase {
    const char* category;
    const char* prefix;
    bool addAttributes;
    bool editAttributes;
    bool editUrl;
    bool browser;
};

class CategorySetTest : public ::testing::TestWithParam<SetCase> {};

// Each row is checked against all five functions, so a new category needs a row with all five
// answers filled in.
TEST_P(CategorySetTest, Membership) {
    const SetCase& c = GetParam();
    EXPECT_EQ(AddressPrefix(c.category), c.prefix);
    EXPECT_EQ(OffersAttributesWhenAdding(c.category), c.addAttributes);
    EXPECT_EQ(OffersAttributesWhenEditing(c.category), c.editAttributes);
    EXPECT_EQ(ShowsEditUrlButton(c.category), c.editUrl);
    EXPECT_EQ(IsBrowserCategory(c.category), c.browser);
}

// The table holds category rules that do not follow from one another: "E-Mail Contacts" offers
// attributes when editing but not when adding, and "Login Accounts" shows the edit URL button
// without being a browser category.
INSTANTIATE_TEST_SUITE_P(
    Categories, CategorySetTest,
    ::testing::Values(SetCase{"WWW Pages", "http://", true, true, true, true},
                      SetCase{"FTP Servers", "ftp://", true, true, true, true},
                      SetCase{"Newsgroups", "ftp://", true, true, true, true},
                      SetCase{"E-Mail Contacts", "", false, true, true, true},
                      SetCase{"POP Accounts", "", false, false, false, false},
                      SetCase{"Login Accounts", "telnet://", false, false, true, false},
                      SetCase{"Bank Accounts", "", false, false, false, false},
                      SetCase{"Password Manager", "http://", true, true, true, true},
                      SetCase{"Membership Numbers", "", false, false, false, false},
                      // Names are compared byte for byte: another case is no category.
                      SetCase{"www pages", "", false, false, false, false},
                      SetCase{"", "", false, false, false, false}));

// ignoreCase is passed through to ContainsKeyword; found is the expected result.
struct KeywordCase {
    std::string text;
    std::string keyword;
    bool ignoreCase;
    bool found;
};

class ContainsKeywordTest : public ::testing::TestWithParam<KeywordCase> {};

// With ignoreCase on, the keyword is first put through UpperAscii, so every case below holds for
// that form of the call and not for a lower-case keyword with ignoreCase on.
TEST_P(ContainsKeywordTest, Matches) {
    const KeywordCase& c = GetParam();
    const std::string key = c.ignoreCase ? UpperAscii(c.keyword) : c.keyword;
    EXPECT_EQ(ContainsKeyword(c.text, key, c.ignoreCase), c.found) << c.text << " / " << c.keyword;
}

// The empty keyword is found in any text, the empty text included, and a keyword longer than the
// text is never found. "abcabcab" against "abcabd" matches five bytes at two starts and still
// fails.
INSTANTIATE_TEST_SUITE_P(Cases, ContainsKeywordTest,
                         ::testing::Values(KeywordCase{"alpha mail", "alpha", false, true},
                                           KeywordCase{"Alpha", "alpha", false, false},
                                           KeywordCase{"Alpha", "alpha", true, true},
                                           KeywordCase{"xxALPHAxx", "lph", true, true},
                                           KeywordCase{"", "", false, true},
                                           KeywordCase{"", "", true, true},
                                           KeywordCase{"ab", "abc", true, false},
                                           // Only the 26 letters fold: "É" and "é" stay apart.
                                           KeywordCase{"caf\xC3\x89", "caf\xC3\xA9", true, false},
                                           KeywordCase{"caf\xC9", "caf\xE9", true, false},
                                           KeywordCase{"[x]", "{X}", true, false},
                                           // Starts in both cases, overlapping, at the very end.
                                           KeywordCase{"aAaAb", "aab", true, true},
                                           KeywordCase{"abcabcab", "abcabd", true, false},
                                           KeywordCase{"mail@Example.ORG", "org", true, true},
                                           KeywordCase{"1-2-3", "-3", true, true}));

// Setting field 4 back to "" before the note is set ensures the last hit can only come from the
// note, whose CR LF does not stop "two" being found; "cre" lies inside "secret".
TEST(CardContainsKeywordTest, SearchesTheFourFieldsAndTheNoteOnly) {
    CCard card;
    card.SetCategory("Bank Accounts");
    card.SetDate("1/2/2003");
    EXPECT_FALSE(CardContainsKeyword(card, "Bank", false));
    EXPECT_FALSE(CardContainsKeyword(card, "2003", false));
    card.SetField4("secret");
    EXPECT_TRUE(CardContainsKeyword(card, "cre", false));
    card.SetField4("");
    card.SetNote("line one\r\nline two");
    EXPECT_TRUE(CardContainsKeyword(card, "two", false));
}

}  // namespace
