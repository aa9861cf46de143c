#include "relayd/testcert.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>

namespace kelvra {
namespace {

// Turns a free function such as EVP_PKEY_free into a unique_ptr deleter.
template <auto 해제>
struct 해제자 {
  template <class T>
  void operator()(T* p) const {
    해제(p);
  }
};
using 키포인터 = std::unique_ptr<EVP_PKEY, 해제자<EVP_PKEY_free>>;
using 인증서포인터 = std::unique_ptr<X509, 해제자<X509_free>>;
using 확장포인터 = std::unique_ptr<X509_EXTENSION, 해제자<X509_EXTENSION_free>>;

bool 확장넣기(X509* 인증서, int 번호, const char* 값) {
  X509V3_CTX 문맥;
  X509V3_set_ctx_nodb(&문맥);
  // The certificate is both issuer and subject here, which the "hash" key identifier needs.
  X509V3_set_ctx(&문맥, 인증서, 인증서, nullptr, nullptr, 0);
  확장포인터 확장(X509V3_EXT_conf_nid(nullptr, &문맥, 번호, 값));
  // X509_add_ext stores its own copy, so the unique_ptr still frees this one.
  return 확장 && X509_add_ext(인증서, 확장.get(), -1) == 1;
}

bool 피이엠쓰기(const std::filesystem::path& 경로, auto 쓰기) {
  std::FILE* 파일 = std::fopen(경로.c_str(), "wb");
  if (!파일) return false;
  // PEM writers return 1 on success; a failing fclose also counts as failure, since it may lose
  // buffered data.
  const bool 됨 = 쓰기(파일) == 1;
  return std::fclose(파일) == 0 && 됨;
}

}  // namespace

자체서명 자체서명만들기(const std::filesystem::path& 폴더) {
  자체서명 결과{폴더 / "cert.pem", 폴더 / "key.pem", {}};
  키포인터 키(EVP_EC_gen("P-256"));
  인증서포인터 인증서(X509_new());
  if (!키 || !인증서) return 결과.오 = 오류("시험 인증서 키를 만들지 못했습니다"), 결과;
  X509* c = 인증서.get();
  // Version 2 is the zero-based code for X.509 v3, needed for the extensions below.
  X509_set_version(c, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(c), 1);
  // Valid from one hour before now until 30 days ahead.
  X509_gmtime_adj(X509_getm_notBefore(c), -3600);
  X509_gmtime_adj(X509_getm_notAfter(c), 3600L * 24 * 30);
  X509_set_pubkey(c, 키.get());
  X509_NAME* 이름 = X509_get_subject_name(c);
  X509_NAME_add_entry_by_txt(이름, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("kelvra-relay test"), -1, -1,
                             0);
  // Issuer equals subject, making the certificate self-signed.
  X509_set_issuer_name(c, 이름);
  const bool 확장됨 = 확장넣기(c, NID_basic_constraints, "critical,CA:TRUE") &&
                      확장넣기(c, NID_key_usage, "critical,digitalSignature,keyCertSign") &&
                      확장넣기(c, NID_subject_key_identifier, "hash") &&
                      확장넣기(c, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1");
  if (!확장됨 || X509_sign(c, 키.get(), EVP_sha256()) == 0) {
    return 결과.오 = 오류("시험 인증서에 서명하지 못했습니다"), 결과;
  }
  const bool 씀 = 피이엠쓰기(결과.인증서, [&](std::FILE* f) { return PEM_write_X509(f, c); }) &&
                  피이엠쓰기(결과.개인키, [&](std::FILE* f) {
                    // The key is written unencrypted (no cipher, no passphrase).
                    return PEM_write_PrivateKey(f, 키.get(), nullptr, nullptr, 0, nullptr, nullptr);
                  });
  if (!씀) 결과.오 = 오류("시험 인증서를 쓰지 못했습니다: " + 폴더.string());
  return 결과;
}

}  // namespace kelvra
