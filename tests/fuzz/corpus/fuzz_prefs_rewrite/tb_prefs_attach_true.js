/home/user/sigs/
// Mozilla User Preferences
user_pref("mail.identity.id1.attach_signature", true);
user_pref("mail.identity.id1.fullName", "Ann Example");
