// Mozilla User Preferences

user_pref("mail.identity.id1.fullName", "Ann Example");
user_pref("mail.server.server1.name", "ann@example.com");
user_pref("mail.account.account1.identities", "id1");
user_pref("mail.accountmanager.accounts", "account1");
