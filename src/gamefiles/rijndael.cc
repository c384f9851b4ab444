/*
 * Implements the Rijndael block cipher for keys and blocks of 16, 24 or 32 bytes, with ECB, CBC
 * and CFB modes on top. Its lookup tables are built at compile time, and SetKey derives the round
 * keys for both directions from the key text. SetKey has to come first: the public operations
 * throw until it has succeeded. Encrypt and Decrypt work on whole blocks and carry the chain block
 * from one call to the next, while EncryptPadded and DecryptBuffer treat their data as one
 * complete message and restart the chain before it.
 */
#include "gamefiles/rijndael.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "common/build_settings.h"

namespace miren {
namespace {

// Multiplies in the field of 256 elements that Rijndael uses: addition is XOR, and a bit shifted
// out at the top is folded back in with 0x1b. Thus 0x80 times 2 is 0x1b.
constexpr std::uint8_t Multiply(std::uint8_t a, std::uint8_t b) {
  std::uint8_t product = 0;
  while (b != 0) {
    if (b & 1) product ^= a;
    a = static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1b : 0));
    b >>= 1;
  }
  return product;
}

// Packs one column of the state with row 0 in the top byte. The tables, Load and Store all rely on
// this order, so it can only change in all of them together.
constexpr std::uint32_t Word(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
  return (std::uint32_t{b0} << 24) | (std::uint32_t{b1} << 16) | (std::uint32_t{b2} << 8) | b3;
}

constexpr std::uint32_t RotateRight8(std::uint32_t w) { return (w >> 8) | (w << 24); }

// The S-boxes, the round tables and the round constants, computed at compile
// time from the field arithmetic instead of typed in.
struct Tables {
  std::array<std::uint8_t, 256> sbox{};
  std::array<std::uint8_t, 256> inverseSbox{};
  std::array<std::array<std::uint32_t, 256>, 4> encrypt{};
  std::array<std::array<std::uint32_t, 256>, 4> decrypt{};
  std::array<std::uint8_t, 32> roundConstants{};
};

constexpr Tables MakeTables() {
  Tables t;
  // Powers and logarithms of the generator 3 give the multiplicative inverse.
  std::array<std::uint8_t, 256> power{};
  std::array<std::uint8_t, 256> logarithm{};
  std::uint8_t x = 1;
  // The 255 powers of 3 run through each nonzero value once. Zero has no logarithm, which is why
  // the next loop treats it separately.
  for (int i = 0; i < 255; ++i) {
    power[i] = x;
    logarithm[x] = static_cast<std::uint8_t>(i);
    x = Multiply(x, 3);
  }
  for (int i = 0; i < 256; ++i) {
    // The inverse of 3^n is 3^(255 - n). For i = 1 the logarithm is 0, and the remainder brings
    // the exponent 255 back to index 0.
    const std::uint8_t inverse = i == 0 ? 0 : power[(255 - logarithm[i]) % 255];
    std::uint8_t s = inverse;
    std::uint8_t rotated = inverse;
    // The S-box value is the inverse XORed with its four left rotations and then with 0x63, so
    // input 0 gives 0x63.
    for (int k = 0; k < 4; ++k) {
      rotated = static_cast<std::uint8_t>((rotated << 1) | (rotated >> 7));
      s ^= rotated;
    }
    s ^= 0x63;
    t.sbox[i] = s;
    t.inverseSbox[s] = static_cast<std::uint8_t>(i);
  }
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t s = t.sbox[i];
    const std::uint8_t v = t.inverseSbox[i];
    // An entry combines the S-box with the column mixing for a byte in row 0, so a round needs
    // just four lookups and XORs per column. The factors 2, 1, 1, 3 mix forwards, and 14, 9, 13,
    // 11 undo it. The tables for the other rows hold the same words, each rotated one byte
    // further.
    t.encrypt[0][i] = Word(Multiply(s, 2), s, s, Multiply(s, 3));
    t.decrypt[0][i] = Word(Multiply(v, 14), Multiply(v, 9), Multiply(v, 13), Multiply(v, 11));
    for (int k = 1; k < 4; ++k) {
      t.encrypt[k][i] = RotateRight8(t.encrypt[k - 1][i]);
      t.decrypt[k][i] = RotateRight8(t.decrypt[k - 1][i]);
    }
  }
  std::uint8_t constant = 1;
  // Doubling in the field gives 1, 2, 4 up to 0x80 and then 0x1b. The longest schedule, a 16-byte
  // key with a 32-byte block, uses index 28, so 32 entries are enough.
  for (std::uint8_t& roundConstant : t.roundConstants) {
    roundConstant = constant;
    constant = Multiply(constant, 2);
  }
  return t;
}

constexpr Tables kTables = MakeTables();
constexpr const auto& kSbox = kTables.sbox;
constexpr const auto& kInverseSbox = kTables.inverseSbox;
constexpr const auto& kTe0 = kTables.encrypt[0];
constexpr const auto& kTe1 = kTables.encrypt[1];
constexpr const auto& kTe2 = kTables.encrypt[2];
constexpr const auto& kTe3 = kTables.encrypt[3];
constexpr const auto& kTd0 = kTables.decrypt[0];
constexpr const auto& kTd1 = kTables.decrypt[1];
constexpr const auto& kTd2 = kTables.decrypt[2];
constexpr const auto& kTd3 = kTables.decrypt[3];

// Known S-box values, so a mistake in the arithmetic stops the build instead of producing
// unreadable files.
static_assert(kTables.sbox[0x00] == 0x63 && kTables.sbox[0x53] == 0xed);
static_assert(kTables.inverseSbox[0x63] == 0x00);

inline std::uint8_t Byte(std::uint32_t w, int index) {
  return static_cast<std::uint8_t>(w >> (24 - 8 * index));
}

inline std::uint32_t Load(const std::uint8_t* p) { return Word(p[0], p[1], p[2], p[3]); }

inline void Store(std::uint32_t w, std::uint8_t* p) {
  p[0] = Byte(w, 0);
  p[1] = Byte(w, 1);
  p[2] = Byte(w, 2);
  p[3] = Byte(w, 3);
}

std::uint32_t SubWord(std::uint32_t w) {
  return Word(kSbox[Byte(w, 0)], kSbox[Byte(w, 1)], kSbox[Byte(w, 2)], kSbox[Byte(w, 3)]);
}

// The decryption tables apply the inverse S-box before mixing. Sending each byte through the S-box
// first cancels that step, and only the inverse mixing remains.
std::uint32_t InverseMixColumn(std::uint32_t w) {
  return kTd0[kSbox[Byte(w, 0)]] ^ kTd1[kSbox[Byte(w, 1)]] ^ kTd2[kSbox[Byte(w, 2)]] ^
         kTd3[kSbox[Byte(w, 3)]];
}

// Row shifts (rows 1 to 3) of the generalised cipher, by block size in words.
struct Shifts {
  int row1, row2, row3;
};

// Blocks of eight columns shift rows 2 and 3 one column further than smaller blocks do.
Shifts ShiftsFor(int columns) { return columns == 8 ? Shifts{1, 3, 4} : Shifts{1, 2, 3}; }

// Column indices of rows 1 to 3 after the row shifts, for one direction.
struct Columns {
  int row1[8], row2[8], row3[8];
};

// Encrypting takes a row from the column `shift` places to the right, and decrypting from as many
// places to the left. Going left is written as columns - shift, because a negative operand would
// give a negative remainder. With 8 columns and a shift of 3, column 5 takes its byte from column
// 0 when encrypting, and column 0 takes it back from (0 + 5) % 8 = 5.
Columns ShiftedColumns(int columns, bool inverse) {
  const Shifts shift = ShiftsFor(columns);
  const int s1 = inverse ? columns - shift.row1 : shift.row1;
  const int s2 = inverse ? columns - shift.row2 : shift.row2;
  const int s3 = inverse ? columns - shift.row3 : shift.row3;
  Columns c{};
  for (int j = 0; j < columns; ++j) {
    c.row1[j] = (j + s1) % columns;
    c.row2[j] = (j + s2) % columns;
    c.row3[j] = (j + s3) % columns;
  }
  return c;
}

bool IsValidSize(int size) { return size == 16 || size == 24 || size == 32; }

// Writing through a volatile pointer keeps the compiler from dropping stores to memory that is not
// read again.
void Wipe(void* memory, std::size_t size) {
  volatile std::uint8_t* bytes = static_cast<volatile std::uint8_t*>(memory);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
}

}  // namespace

CRijndael::~CRijndael() {
  Wipe(key_, sizeof key_);
  Wipe(encryptKeys_, sizeof encryptKeys_);
  Wipe(decryptKeys_, sizeof decryptKeys_);
}

// All arguments are checked before the first member is written, so a call that throws leaves an
// earlier key usable. `chain` may be null, which means a chain block of zeros; otherwise it must
// supply blockSize bytes.
void CRijndael::SetKey(int version, const char* keyText, int keyTextLength, const char* chain,
                       int keyLength, int blockSize, int mode, int padding) {
  if (keyText == nullptr) throw std::runtime_error("FileCrypt ERROR: No Key DataSpecified!");
  if (keyTextLength < 1)
    throw std::runtime_error("FileCrypt ERROR: Key Data Length should be > 0!");
  if (!IsValidSize(keyLength)) throw std::runtime_error("Illegal Key Length!");
  if (!IsValidSize(blockSize)) throw std::runtime_error("Illegal Block Size!");
  if (mode < kModeEcb || mode > kModeCfb) {
    throw std::runtime_error("FileCrypt ERROR: Illegal Operation Mode!");
  }
  if (padding < kPadZeros || padding > kPadCount) {
    throw std::runtime_error("FileCrypt ERROR: Illegal Padding Mode!");
  }

  // Bytes past the 32nd would never reach a key of at most 32 bytes.
  const int workLength = std::min(keyTextLength, kMaxKeyLength);
  std::uint8_t work[kMaxKeyLength] = {};
  std::memcpy(work, keyText, static_cast<std::size_t>(workLength));
  // From version 5 on, the key text is transformed byte by byte, before it is repeated to fill the
  // key. The sum wraps at 256.
  if (version >= 5) {
    for (int i = 0; i < workLength; ++i) {
      work[i] = static_cast<std::uint8_t>((work[i] ^ build_settings::kVersion5KeyMask) +
                                          build_settings::kVersion5KeyAddend);
    }
  }

  mode_ = mode;
  padding_ = padding;
  keyLength_ = keyLength;
  blockSize_ = blockSize;
  // Short key text repeats until the key is full, so "abc" fills 16 bytes as "abcabcabcabcabca".
  // Text longer than the key is cut off at keyLength.
  for (int i = 0; i < keyLength; ++i) key_[i] = work[i % workLength];
  Wipe(work, sizeof work);
  if (chain != nullptr) {
    std::memcpy(initialChain_, chain, static_cast<std::size_t>(blockSize));
  } else {
    std::memset(initialChain_, 0, sizeof initialChain_);
  }
  std::memcpy(chain_, initialChain_, sizeof chain_);
  // The larger of key and block decides: 16 bytes give 10 rounds, 24 give 12 and 32 give 14.
  // ExpandKey reads this together with both sizes, so all three must be set before it is called.
  rounds_ = std::max(keyLength, blockSize) / 4 + 6;
  ExpandKey();
  initialized_ = true;
}

void CRijndael::ExpandKey() {
  const int columns = blockSize_ / 4;
  const int keyWords = keyLength_ / 4;
  const int total = columns * (rounds_ + 1);
  // Room for the largest case, 15 round keys of 8 words.
  std::uint32_t w[15 * 8];
  for (int i = 0; i < keyWords; ++i) w[i] = Load(key_ + 4 * i);
  for (int i = keyWords; i < total; ++i) {
    std::uint32_t temp = w[i - 1];
    // The first word of each key-sized group is rotated by a byte, substituted and given a round
    // constant in its top byte. Keys of 8 words get an extra substitution halfway through the
    // group.
    if (i % keyWords == 0) {
      temp = SubWord((temp << 8) | (temp >> 24)) ^
             (std::uint32_t{kTables.roundConstants[i / keyWords - 1]} << 24);
    } else if (keyWords > 6 && i % keyWords == 4) {
      temp = SubWord(temp);
    }
    w[i] = w[i - keyWords] ^ temp;
  }
  for (int round = 0; round <= rounds_; ++round) {
    for (int j = 0; j < columns; ++j) {
      encryptKeys_[round][j] = w[round * columns + j];
    }
  }
  // The equivalent inverse cipher: round keys in reverse order, the inner
  // ones passed through InvMixColumns.
  for (int round = 0; round <= rounds_; ++round) {
    for (int j = 0; j < columns; ++j) {
      const std::uint32_t k = encryptKeys_[rounds_ - round][j];
      // The decryption tables mix the state before the round key is added, so the inner round keys
      // must be mixed to match. The first and last rounds have no mixing, and their keys stay as
      // they are.
      decryptKeys_[round][j] = (round == 0 || round == rounds_) ? k : InverseMixColumn(k);
    }
  }
  Wipe(w, sizeof w);
}

// The 16-byte case written out without the column index tables. The whole input is loaded before
// anything is stored, so `in` and `out` may be the same block. Column 0 draws its four bytes from
// columns 0, 1, 2 and 3, which is the row shift.
void CRijndael::EncryptBlock16(const std::uint8_t* in, std::uint8_t* out) const {
  const std::uint32_t(*k)[8] = encryptKeys_;
  std::uint32_t s0 = Load(in) ^ k[0][0];
  std::uint32_t s1 = Load(in + 4) ^ k[0][1];
  std::uint32_t s2 = Load(in + 8) ^ k[0][2];
  std::uint32_t s3 = Load(in + 12) ^ k[0][3];
  for (int r = 1; r < rounds_; ++r) {
    const std::uint32_t t0 = kTe0[s0 >> 24] ^ kTe1[(s1 >> 16) & 0xff] ^ kTe2[(s2 >> 8) & 0xff] ^
                             kTe3[s3 & 0xff] ^ k[r][0];
    const std::uint32_t t1 = kTe0[s1 >> 24] ^ kTe1[(s2 >> 16) & 0xff] ^ kTe2[(s3 >> 8) & 0xff] ^
                             kTe3[s0 & 0xff] ^ k[r][1];
    const std::uint32_t t2 = kTe0[s2 >> 24] ^ kTe1[(s3 >> 16) & 0xff] ^ kTe2[(s0 >> 8) & 0xff] ^
                             kTe3[s1 & 0xff] ^ k[r][2];
    const std::uint32_t t3 = kTe0[s3 >> 24] ^ kTe1[(s0 >> 16) & 0xff] ^ kTe2[(s1 >> 8) & 0xff] ^
                             kTe3[s2 & 0xff] ^ k[r][3];
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
  }
  // The last round has no column mixing, so it goes through the plain S-box instead of the round
  // tables.
  const std::uint32_t* last = k[rounds_];
  Store(Word(kSbox[s0 >> 24], kSbox[(s1 >> 16) & 0xff], kSbox[(s2 >> 8) & 0xff], kSbox[s3 & 0xff]) ^
            last[0],
        out);
  Store(Word(kSbox[s1 >> 24], kSbox[(s2 >> 16) & 0xff], kSbox[(s3 >> 8) & 0xff], kSbox[s0 & 0xff]) ^
            last[1],
        out + 4);
  Store(Word(kSbox[s2 >> 24], kSbox[(s3 >> 16) & 0xff], kSbox[(s0 >> 8) & 0xff], kSbox[s1 & 0xff]) ^
            last[2],
        out + 8);
  Store(Word(kSbox[s3 >> 24], kSbox[(s0 >> 16) & 0xff], kSbox[(s1 >> 8) & 0xff], kSbox[s2 & 0xff]) ^
            last[3],
        out + 12);
}

// Mirrors EncryptBlock16 with the rows shifted the other way: column 0 draws from columns 0, 3, 2
// and 1.
void CRijndael::DecryptBlock16(const std::uint8_t* in, std::uint8_t* out) const {
  const std::uint32_t(*k)[8] = decryptKeys_;
  std::uint32_t s0 = Load(in) ^ k[0][0];
  std::uint32_t s1 = Load(in + 4) ^ k[0][1];
  std::uint32_t s2 = Load(in + 8) ^ k[0][2];
  std::uint32_t s3 = Load(in + 12) ^ k[0][3];
  for (int r = 1; r < rounds_; ++r) {
    const std::uint32_t t0 = kTd0[s0 >> 24] ^ kTd1[(s3 >> 16) & 0xff] ^ kTd2[(s2 >> 8) & 0xff] ^
                             kTd3[s1 & 0xff] ^ k[r][0];
    const std::uint32_t t1 = kTd0[s1 >> 24] ^ kTd1[(s0 >> 16) & 0xff] ^ kTd2[(s3 >> 8) & 0xff] ^
                             kTd3[s2 & 0xff] ^ k[r][1];
    const std::uint32_t t2 = kTd0[s2 >> 24] ^ kTd1[(s1 >> 16) & 0xff] ^ kTd2[(s0 >> 8) & 0xff] ^
                             kTd3[s3 & 0xff] ^ k[r][2];
    const std::uint32_t t3 = kTd0[s3 >> 24] ^ kTd1[(s2 >> 16) & 0xff] ^ kTd2[(s1 >> 8) & 0xff] ^
                             kTd3[s0 & 0xff] ^ k[r][3];
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
  }
  const std::uint32_t* last = k[rounds_];
  Store(Word(kInverseSbox[s0 >> 24], kInverseSbox[(s3 >> 16) & 0xff],
             kInverseSbox[(s2 >> 8) & 0xff], kInverseSbox[s1 & 0xff]) ^
            last[0],
        out);
  Store(Word(kInverseSbox[s1 >> 24], kInverseSbox[(s0 >> 16) & 0xff],
             kInverseSbox[(s3 >> 8) & 0xff], kInverseSbox[s2 & 0xff]) ^
            last[1],
        out + 4);
  Store(Word(kInverseSbox[s2 >> 24], kInverseSbox[(s1 >> 16) & 0xff],
             kInverseSbox[(s0 >> 8) & 0xff], kInverseSbox[s3 & 0xff]) ^
            last[2],
        out + 8);
  Store(Word(kInverseSbox[s3 >> 24], kInverseSbox[(s2 >> 16) & 0xff],
             kInverseSbox[(s1 >> 8) & 0xff], kInverseSbox[s0 & 0xff]) ^
            last[3],
        out + 12);
}

// The loop form serves blocks of 24 and 32 bytes. New columns are collected in `t`, because each
// of them still needs old columns that an update in place would already have overwritten.
void CRijndael::EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
  if (blockSize_ == 16) return EncryptBlock16(in, out);
  const int columns = blockSize_ / 4;
  const Columns c = ShiftedColumns(columns, false);
  std::uint32_t s[8];
  std::uint32_t t[8];
  for (int j = 0; j < columns; ++j) s[j] = Load(in + 4 * j) ^ encryptKeys_[0][j];
  for (int r = 1; r < rounds_; ++r) {
    for (int j = 0; j < columns; ++j) {
      t[j] = kTe0[s[j] >> 24] ^ kTe1[(s[c.row1[j]] >> 16) & 0xff] ^
             kTe2[(s[c.row2[j]] >> 8) & 0xff] ^ kTe3[s[c.row3[j]] & 0xff] ^ encryptKeys_[r][j];
    }
    std::memcpy(s, t, sizeof s);
  }
  for (int j = 0; j < columns; ++j) {
    Store(Word(kSbox[s[j] >> 24], kSbox[(s[c.row1[j]] >> 16) & 0xff],
               kSbox[(s[c.row2[j]] >> 8) & 0xff], kSbox[s[c.row3[j]] & 0xff]) ^
              encryptKeys_[rounds_][j],
          out + 4 * j);
  }
}

// Row r moves right by its shift: column j takes row r from column j - shift.
void CRijndael::DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
  if (blockSize_ == 16) return DecryptBlock16(in, out);
  const int columns = blockSize_ / 4;
  const Columns c = ShiftedColumns(columns, true);
  std::uint32_t s[8];
  std::uint32_t t[8];
  for (int j = 0; j < columns; ++j) s[j] = Load(in + 4 * j) ^ decryptKeys_[0][j];
  for (int r = 1; r < rounds_; ++r) {
    for (int j = 0; j < columns; ++j) {
      t[j] = kTd0[s[j] >> 24] ^ kTd1[(s[c.row1[j]] >> 16) & 0xff] ^
             kTd2[(s[c.row2[j]] >> 8) & 0xff] ^ kTd3[s[c.row3[j]] & 0xff] ^ decryptKeys_[r][j];
    }
    std::memcpy(s, t, sizeof s);
  }
  for (int j = 0; j < columns; ++j) {
    Store(Word(kInverseSbox[s[j] >> 24], kInverseSbox[(s[c.row1[j]] >> 16) & 0xff],
               kInverseSbox[(s[c.row2[j]] >> 8) & 0xff], kInverseSbox[s[c.row3[j]] & 0xff]) ^
              decryptKeys_[rounds_][j],
          out + 4 * j);
  }
}

void CRijndael::CheckInitialized() const {
  if (!initialized_) {
    throw std::runtime_error("FileCrypt ERROR: Encryption/Decryption Object not Initialized!");
  }
}

// Zero is refused along with partial blocks, so an empty message throws rather than passing as a
// success.
void CRijndael::CheckLength(std::size_t n) const {
  if (n == 0 || n % static_cast<std::size_t>(blockSize_) != 0) {
    throw std::runtime_error("Illegal Block Size!");
  }
}

// `out` needs room for n bytes and may be the same buffer as `in`, since each block is read before
// it is written. In CBC and CFB the chain continues after the call, so one message can be
// encrypted in several calls.
void CRijndael::Encrypt(const char* in, char* out, std::size_t n) {
  CheckInitialized();
  CheckLength(n);
  const std::size_t size = static_cast<std::size_t>(blockSize_);
  const auto* source = reinterpret_cast<const std::uint8_t*>(in);
  auto* target = reinterpret_cast<std::uint8_t*>(out);
  for (std::size_t at = 0; at < n; at += size) {
    switch (mode_) {
      case kModeEcb:
        EncryptBlock(source + at, target + at);
        break;
      case kModeCbc:
        // The chain block doubles as the work buffer: once encrypted it is both the output and the
        // chain value for the next block.
        for (std::size_t i = 0; i < size; ++i) chain_[i] ^= source[at + i];
        EncryptBlock(chain_, chain_);
        std::memcpy(target + at, chain_, size);
        break;
      default: {  // CFB with full-block feedback
        std::uint8_t stream[kMaxBlockSize];
        EncryptBlock(chain_, stream);
        for (std::size_t i = 0; i < size; ++i) chain_[i] = stream[i] ^ source[at + i];
        std::memcpy(target + at, chain_, size);
        break;
      }
    }
  }
}

void CRijndael::Decrypt(const char* in, char* out, std::size_t n) {
  CheckInitialized();
  CheckLength(n);
  const std::size_t size = static_cast<std::size_t>(blockSize_);
  const auto* source = reinterpret_cast<const std::uint8_t*>(in);
  auto* target = reinterpret_cast<std::uint8_t*>(out);
  for (std::size_t at = 0; at < n; at += size) {
    std::uint8_t cipherBlock[kMaxBlockSize];
    std::memcpy(cipherBlock, source + at, size);  // `in` may be `out`
    switch (mode_) {
      case kModeEcb:
        DecryptBlock(cipherBlock, target + at);
        break;
      case kModeCbc:
        // Decryption yields the plaintext still XORed with the previous cipher block. That is
        // removed before the saved copy of the current cipher block takes its place in the chain.
        DecryptBlock(cipherBlock, target + at);
        for (std::size_t i = 0; i < size; ++i) target[at + i] ^= chain_[i];
        std::memcpy(chain_, cipherBlock, size);
        break;
      default: {
        std::uint8_t stream[kMaxBlockSize];
        // CFB uses the cipher only to make a keystream, so decrypting also runs the encrypting
        // direction.
        EncryptBlock(chain_, stream);
        for (std::size_t i = 0; i < size; ++i) target[at + i] = stream[i] ^ cipherBlock[i];
        std::memcpy(chain_, cipherBlock, size);
        break;
      }
    }
  }
}

void CRijndael::RestartChain() {
  CheckInitialized();
  std::memcpy(chain_, initialChain_, sizeof chain_);
}

int CRijndael::GetBlockSize() const {
  CheckInitialized();
  return blockSize_;
}

std::size_t CRijndael::PaddedLength(std::size_t n) const {
  CheckInitialized();
  const std::size_t size = static_cast<std::size_t>(blockSize_);
  // Rounds up to whole blocks: with 16-byte blocks, 17 becomes 32, while 16 stays 16 and 0 stays
  // 0.
  return (n + size - 1) / size * size;
}

// `buffer` must have room for PaddedLength(n) bytes. Count padding writes the number of added
// bytes into each of them, so 13 bytes in a 16-byte block are followed by three bytes of value 3.
// A length that already fits gets no padding at all, unlike PKCS #7, which would add a whole
// block.
std::size_t CRijndael::Pad(char* buffer, std::size_t n) const {
  const std::size_t padded = PaddedLength(n);
  const std::size_t count = padded - n;
  const char fill = padding_ == kPadZeros    ? '\0'
                    : padding_ == kPadSpaces ? ' '
                                             : static_cast<char>(count);
  std::memset(buffer + n, fill, count);
  return padded;
}

void CRijndael::EncryptPadded(const char* in, char* out, std::size_t n) {
  CheckInitialized();
  CheckLength(PaddedLength(n));  // nothing to encrypt
  // Padding is added in a copy, so `in` stays unchanged and needs only n readable bytes. `out`
  // must hold the padded length.
  std::vector<char> scratch(PaddedLength(n));
  std::memcpy(scratch.data(), in, n);
  RestartChain();
  const std::size_t padded = Pad(scratch.data(), n);
  Encrypt(scratch.data(), out, padded);
}

// Decrypts in place and leaves the padding in the buffer, so removing it is up to the caller.
void CRijndael::DecryptBuffer(char* buffer, std::size_t n) {
  CheckInitialized();
  CheckLength(n);
  RestartChain();
  Decrypt(buffer, buffer, n);
}

}  // namespace miren
