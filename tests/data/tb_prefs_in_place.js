// Mozilla User Preferences

user_pref("mail.identity.id1.attach_signature", false);
user_pref("mail.identity.id1.fullName", "Ann Example");
user_pref("mail.identity.id1.sig_file", "/home/ann/old/sig.txt");
user_pref("mail.identity.id1.sig_file-rel", "[ProfD]../old/sig.txt");
user_pref("mail.identity.id2.sig_file", "/home/ann/other.txt");
user_pref("mail.identity.id2.sig_file-rel", "[ProfD]../other.txt");
user_pref("mail.account.account1.identities", "id1");
user_pref("mail.accountmanager.accounts", "account1");
