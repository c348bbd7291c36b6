/*
 * Checks base's minisign verification against keys and signatures made by the real minisign
 * program, plus the strict base64 decoder. A suite fixture makes two key pairs and a package file
 * once, in a shared temporary folder. Each test signs through the minisign command, parses the key
 * and signature texts, and verifies the package bytes. Line-end variants go through both the real
 * tool and the reader, so both must agree on which files are accepted. The minisign command must
 * be found by the shell for any of this to run.
 */
#include "base/minisign.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "base/base64.h"
#include "support/refused_library_call.h"
#include "support/result_matchers.h"
#include "support/temp_dir.h"
#include "test_tools.h"

namespace quillmar::testing {
namespace {

using base::MinisignPublicKey;
using base::MinisignSignature;

class MinisignTest : public ::testing::Test {
 protected:
  // Set up once for the whole suite, since each key pair needs a run of the external tool. The
  // second pair lives in a subfolder because make_minisign_keys always writes key.pub and key.sec.
  static void SetUpTestSuite() {
    folder_ = new TempDir;
    keys_ = new MinisignKeys(make_minisign_keys(folder_->path()));
    std::filesystem::create_directory(folder_->path() / "other");
    other_keys_ = new MinisignKeys(make_minisign_keys(folder_->path() / "other"));
    write_file(package_path(), "the package bytes\n");
  }
  // Deleted in reverse order of creation; the folder goes last because it holds the key files.
  static void TearDownTestSuite() {
    delete other_keys_;
    delete keys_;
    delete folder_;
  }
  static std::filesystem::path package_path() { return folder_->path() / "package.bin"; }

  // Parses the key, then the signature, and returns the first failure, so a malformed text
  // surfaces as a parse error rather than a verification error.
  static Result<void> verify(const std::string& public_text, const std::string& signature_text,
                             const std::string& data) {
    auto key = MinisignPublicKey::parse(public_text);
    if (!key) return std::unexpected(key.error());
    auto signature = MinisignSignature::parse(signature_text);
    if (!signature) return std::unexpected(signature.error());
    return base::verify_minisign(*key, *signature, bytes_of(data));
  }

  // What the real minisign says of these files: true when it verifies them.
  static bool minisign_accepts(const std::string& public_text, const std::string& signature_text) {
    // Each probe overwrites the same two files in the shared folder, so probes must run one after
    // another.
    write_file(folder_->path() / "probe.pub", public_text);
    write_file(folder_->path() / "probe.minisig", signature_text);
    return run_quietly("minisign -V -q -p " + shell_quote(folder_->path() / "probe.pub") + " -x " +
                       shell_quote(folder_->path() / "probe.minisig") + " -m " +
                       shell_quote(package_path())) == 0;
  }

  static inline TempDir* folder_ = nullptr;
  static inline MinisignKeys* keys_ = nullptr;
  static inline MinisignKeys* other_keys_ = nullptr;
};

TEST_F(MinisignTest, VerifiesPrehashedAndLegacySignaturesOfTheRealMinisign) {
  // minisign signs a hash of the file by default and the file itself with -l. The parsed algorithm
  // must say which was used, and the trusted comment must come back unchanged.
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy" : "prehashed");
    auto signature_text = minisign_sign(*keys_, package_path(), legacy, "time:1 file:package.bin");
    auto signature = MinisignSignature::parse(signature_text);
    ASSERT_THAT(signature, IsOk());
    EXPECT_EQ(signature->algorithm,
              legacy ? base::MinisignAlgorithm::legacy : base::MinisignAlgorithm::prehashed);
    EXPECT_EQ(signature->trusted_comment, "time:1 file:package.bin");
    auto ok = verify(keys_->public_text(), signature_text, read_file(package_path()));
    EXPECT_THAT(ok, IsOk());
  }
}

TEST_F(MinisignTest, ALibsodiumThatCannotStartVerifiesNothing) {
  // The threadsafe style re-runs the test binary for the death test, so the refused call and the
  // verification happen in a fresh child process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string signature = minisign_sign(*keys_, package_path());
  RefusedLibraryCall refused{"sodium_init"};
  // The child prints either verified or the error's debug text and exits with 0, so the expected
  // output alone decides the outcome. std::_Exit skips destructors and atexit handlers in the
  // child.
  EXPECT_EXIT(
      {
        auto r = verify(keys_->public_text(), signature, read_file(package_path()));
        std::fprintf(stderr, "%s\n", r ? "verified" : r.error().debug().c_str());
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), exactly("Signature(\"libsodium could not be initialised\")\n"));
}

TEST_F(MinisignTest, RefusesWhatDoesNotMatch) {
  const std::string signature = minisign_sign(*keys_, package_path());
  std::string tampered_comment = signature;
  // The 21 characters are the length of the searched text, whose "test" is the default trusted
  // comment. Only the signed comment changes, so its global signature no longer matches.
  tampered_comment.replace(tampered_comment.find("trusted comment: test"), 21,
                           "trusted comment: TEST");
  const auto key = MinisignPublicKey::parse(keys_->public_text());
  const auto other = MinisignPublicKey::parse(other_keys_->public_text());
  ASSERT_TRUE(key && other);

  struct Case {
    const char* name;
    std::string public_text, signature_text, data, message;
  };
  // Each case breaks one thing: the data, the key or the trusted comment. The key-id message names
  // the signing key first and the offered key second, both as key_id_text prints them.
  const Case cases[] = {
      {"tampered package", keys_->public_text(), signature, "the package bytes!\n",
       "the signature does not match the data"},
      {"wrong key id", other_keys_->public_text(), signature, read_file(package_path()),
       "the signature was made with the key " + base::key_id_text(key->key_id) +
           ", not with the key " + base::key_id_text(other->key_id)},
      {"tampered trusted comment", keys_->public_text(), tampered_comment,
       read_file(package_path()), "the signature of the trusted comment does not match"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = verify(c.public_text, c.signature_text, c.data);
    // All three must fail as signature errors with the exact text, not as parse errors.
    EXPECT_THAT(r, FailsWith(ErrorKind::signature, c.message));
  }
}

TEST_F(MinisignTest, KeyIdReadsAsMinisignPrintsIt) {
  const std::string text = keys_->public_text();
  auto key = MinisignPublicKey::parse(text);
  ASSERT_TRUE(key);
  // The first line of a minisign public key file names the key id, so key_id_text must print it in
  // the same form.
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "untrusted comment: minisign public key " + base::key_id_text(key->key_id));
}

// Line-end variants, each checked against the real minisign as well as against our reader.
TEST_F(MinisignTest, AcceptsLineEndsExactlyWhereMinisignDoes) {
  const std::string signature = minisign_sign(*keys_, package_path());
  const std::string key = keys_->public_text();
  auto lines_of = [](const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Text after the last LF is dropped. The key and signature texts end with LF here, so no line
    // is lost.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  };
  auto join = [](const std::vector<std::string>& lines, const std::string& end) {
    std::string out;
    for (const auto& line : lines) out += line + end;
    return out;
  };
  const auto sig_lines = lines_of(signature);
  const auto key_lines = lines_of(key);
  // Appends suffix to one signature line and joins with LF. Index 0 is the untrusted comment, 1
  // the signature, 2 the trusted comment and 3 the global signature.
  auto with_line = [&](std::size_t index, const std::string& suffix) {
    auto lines = sig_lines;
    lines[index] += suffix;
    return join(lines, "\n");
  };

  struct Case {
    const char* name;
    std::string public_text, signature_text;
    bool accepted;
  };
  // Drops the final LF.
  std::string no_final_break = signature.substr(0, signature.size() - 1);
  // CRLF is accepted on every line or on a single one, as is text after the fourth line. A lone
  // CR, trailing blanks or tabs, an empty line, a missing untrusted comment prefix and a trusted
  // comment prefix without its blank are refused. The key file's first line may say anything, but
  // it must be there.
  const Case cases[] = {
      {"LF", key, signature, true},
      {"CRLF everywhere", join(key_lines, "\r\n"), join(sig_lines, "\r\n"), true},
      {"CRLF on the trusted comment only", key, with_line(2, "\r"), true},
      {"no final line break", key, no_final_break, true},
      {"lines after the global signature", key, signature + "more\n", true},
      {"CR alone as line break", key, join(sig_lines, "\r"), false},
      {"blank after the signature", key, with_line(1, " "), false},
      {"tab after the global signature", key, with_line(3, "\t"), false},
      {"blank after the trusted comment", key, with_line(2, " "), false},
      {"empty line inside", key,
       sig_lines[0] + "\n" + sig_lines[1] + "\n\n" + sig_lines[2] + "\n" + sig_lines[3] + "\n",
       false},
      {"no untrusted comment prefix", key,
       "comment\n" + join({sig_lines.begin() + 1, sig_lines.end()}, "\n"), false},
      {"trusted comment prefix without blank", key,
       with_line(2, "").replace(signature.find("trusted comment: "), 17, "trusted comment:"),
       false},
      {"key file without comment line", key_lines[1] + "\n", signature, false},
      {"key file with any comment", "whatever\n" + key_lines[1] + "\n", signature, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The tool and the reader are each held to the expected answer, so a failure shows which side
    // disagrees.
    EXPECT_EQ(minisign_accepts(c.public_text, c.signature_text), c.accepted);
    auto r = verify(c.public_text, c.signature_text, read_file(package_path()));
    EXPECT_EQ(r.has_value(), c.accepted) << (r ? "" : r.error().debug());
  }
}

// Only standard-alphabet, padded text whose unused bits are zero is decoded. Anything else,
// including a trailing line break or a second padded group, fails with a base64 error, and empty
// text decodes to nothing.
TEST(Base64Test, DecodesOnlyCanonicalPaddedText) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> decoded;
  };
  const Case cases[] = {
      {"padded", "QQ==", "A"},
      {"two bytes", "QUI=", "AB"},
      {"no fill needed", "QUJD", "ABC"},
      {"empty", "", ""},
      {"missing fill", "QQ", std::nullopt},
      {"non-canonical bits", "QR==", std::nullopt},
      {"trailing line break", "QQ==\n", std::nullopt},
      {"trailing garbage", "QQ==QQ==", std::nullopt},
      {"url alphabet", "-_==", std::nullopt},
      {"not base64", "not base64!", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = base::decode_base64(c.text);
    ASSERT_EQ(r.has_value(), c.decoded.has_value());
    if (r) {
      EXPECT_EQ(std::string(r->begin(), r->end()), *c.decoded);
    } else {
      EXPECT_EQ(r.error().kind(), ErrorKind::base64);
    }
  }
}

}  // namespace
}  // namespace quillmar::testing
